#include "scanned_session.h"

#include "l10n/s.h"
#include "scanned_text_document.h"
#include "session_file.h"
#include "utils/logger_utils.h"
#include "utils/ui_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace scrivio {

ScannedSession::ScannedSession(QTextDocument *document, QString path, QObject *parent, const TickerFactory &makeTicker)
    : QObject(parent)
    , m_document(document)
    , m_path(std::move(path))
    , m_saveTimer(makeTicker())
{
    m_writer.setMaxThreadCount(1);
    connect(m_saveTimer.get(), &Ticker::timeout, this, [this] {
        m_saveDue = false;
        saveInBackground();
    });
    restore();
    connect(m_document, &QTextDocument::contentsChanged, this, &ScannedSession::saveSoon);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ScannedSession::flush);
}

ScannedSession::~ScannedSession()
{
    flush();
}

void ScannedSession::restore()
{
    const session_file::Loaded saved = session_file::load(m_path);
    switch (saved.status) {
    case session_file::Status::Missing:
        break;
    case session_file::Status::Loaded:
        scanned_text::load(m_document, saved.text);
        LoggerUtils::d(u"restore session: %1 characters"_s.arg(saved.text.size()));
        break;
    case session_file::Status::CannotOpen:
        stopSaving(u"restore session failed: "_s + saved.reason);
        break;
    case session_file::Status::Unreadable: {
        const QString aside = session_file::keepAside(m_path);
        if (aside.isEmpty()) {
            stopSaving(u"restore session failed: "_s + saved.reason + u", cannot be kept aside"_s);
        } else {
            LoggerUtils::d(u"restore session failed: "_s + saved.reason + u", kept aside as "_s
                           + QDir::toNativeSeparators(aside));
        }
        break;
    }
    }
}

void ScannedSession::stopSaving(const QString &why)
{
    // Saving would overwrite the only copy of what may still be rescued.
    m_enabled = false;
    LoggerUtils::d(why + u", not saving over it: "_s + QDir::toNativeSeparators(m_path));
    tellUserOnce();
}

void ScannedSession::saveSoon()
{
    m_dirty = true;
    // Not restarted by later changes: a steady stream of edits is saved every delay.
    if (m_enabled && !m_saveDue)
        startSaveTimer();
}

void ScannedSession::startSaveTimer()
{
    m_saveDue = true;
    m_saveTimer->start(kSaveDelay, Ticker::Repeat::Once);
}

void ScannedSession::saveInBackground()
{
    if (!m_document || !m_enabled)
        return;
    if (m_writing) {
        // The writer is still busy (a slow disk): the newest text goes next time, not a queue
        // of old copies.
        startSaveTimer();
        return;
    }
    const QString text = scanned_text::text(m_document);
    m_dirty = false;
    m_writing = true;
    m_writer.start([this, path = m_path, text] {
        const session_file::SaveResult result = session_file::save(path, text);
        m_lastSaveFailed = !result.saved;
        m_writing = false;
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                saved(result);
                emit backgroundSaveDone();
            },
            Qt::QueuedConnection);
    });
}

void ScannedSession::saved(const session_file::SaveResult &result)
{
    if (result.saved) {
        if (std::exchange(m_failing, false)) {
            LoggerUtils::d(u"save session: saved again"_s);
            m_userTold = false; // a new failure is a new streak, told again
        }
        return;
    }
    if (!std::exchange(m_failing, true)) {
        LoggerUtils::d(u"save session failed: "_s + result.error);
        tellUserOnce(result.diskFull);
    }
    // Tried again with the next change (and at exit), not on a timer: on a full disk every
    // attempt would write the whole text for nothing.
    m_dirty = true;
}

void ScannedSession::tellUserOnce(bool diskFull)
{
    if (!std::exchange(m_userTold, true))
        UIUtils::showToast(diskFull ? S::current().text_session_not_saved_disk_full()
                                    : S::current().text_session_not_saved());
}

void ScannedSession::flush()
{
    m_saveDue = false;
    m_saveTimer->stop();
    m_writer.waitForDone();
    if (!m_enabled || !m_document || !(m_dirty || m_lastSaveFailed))
        return;
    m_dirty = false;
    const session_file::SaveResult result = session_file::save(m_path, scanned_text::text(m_document));
    m_lastSaveFailed = !result.saved;
    if (m_lastSaveFailed)
        LoggerUtils::d(u"save session failed: "_s + result.error);
}

} // namespace scrivio
