#include "scanned_session.h"

#include "scanned_text_document.h"
#include "session_file.h"
#include "utils/logger_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace scrivio {

ScannedSession::ScannedSession(QTextDocument *document, QString path, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_path(std::move(path))
{
    m_writer.setMaxThreadCount(1); // saves reach the disk in the order they were taken
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelay);
    connect(&m_saveTimer, &QTimer::timeout, this, &ScannedSession::saveInBackground);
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
    case session_file::Status::Unreadable: {
        const QString aside = session_file::keepAside(m_path);
        if (aside.isEmpty()) {
            // Saving would overwrite the only copy of what may still be rescued.
            m_enabled = false;
            LoggerUtils::d(u"restore session failed: "_s + saved.reason + u", kept in place, not saving: "_s
                           + QDir::toNativeSeparators(m_path));
        } else {
            LoggerUtils::d(u"restore session failed: "_s + saved.reason + u", kept aside as "_s
                           + QDir::toNativeSeparators(aside));
        }
        break;
    }
    }
}

void ScannedSession::saveSoon()
{
    // Not restarted by later changes: a steady stream of edits is saved every delay.
    if (m_enabled && !m_saveTimer.isActive())
        m_saveTimer.start();
}

void ScannedSession::saveInBackground()
{
    if (!m_document)
        return;
    const QString text = scanned_text::text(m_document);
    m_writer.start([path = m_path, text] {
        QString error;
        if (!session_file::save(path, text, &error))
            LoggerUtils::d(u"save session failed: "_s + error); // the log may be written from any thread
    });
}

void ScannedSession::flush()
{
    if (m_saveTimer.isActive()) {
        m_saveTimer.stop();
        saveInBackground();
    }
    m_writer.waitForDone();
}

} // namespace scrivio
