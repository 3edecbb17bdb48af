#include "scanned_session.h"

#include "l10n/s.h"
#include "scanned_text_document.h"
#include "session_file.h"
#include "session_journal.h"
#include "session_raw_text.h"
#include "utils/logger_utils.h"
#include "utils/ui_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

// The journal is folded into a new session file once it holds more than the file itself, within
// these bounds: a small file is cheap to write, a large one is not written for every few MB.
constexpr qint64 kCompactAtLeast = qint64{64} * 1024;
constexpr qint64 kCompactAtMost = qint64{4} * 1024 * 1024;

qint64 compactAfter(qint64 wholeBytes)
{
    return std::clamp(wholeBytes, kCompactAtLeast, kCompactAtMost);
}

quint64 newGeneration()
{
    return QRandomGenerator::system()->generate64() | 1; // never 0, which means none
}

session_file::SaveResult savedResult()
{
    session_file::SaveResult result;
    result.saved = true;
    return result;
}

qint64 fileSize(const QString &path)
{
    return QFileInfo(path).size();
}

} // namespace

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
    m_length = m_document->characterCount() - 1;
    // A document tells its changes (contentsChange) only once it has a layout: one is made here
    // when it has none yet, so that no change goes unjournalled.
    m_document->documentLayout();
    connect(m_document, &QTextDocument::contentsChange, this, &ScannedSession::record);
    connect(m_document, &QTextDocument::contentsChanged, this, &ScannedSession::saveSoon);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ScannedSession::flush);
}

ScannedSession::~ScannedSession()
{
    flush();
}

void ScannedSession::restore()
{
    const session_file::Restored saved = session_file::restore(m_path, m_document);
    m_wholeDue = true; // unless a journal follows what was restored
    switch (saved.status) {
    case session_file::Status::Missing:
        break;
    case session_file::Status::Loaded:
        LoggerUtils::d(u"restore session: %1 characters"_s.arg(saved.characters));
        if (saved.version == 2)
            restoreJournal(saved);
        else
            saveInBackground(); // an earlier release's file: rewritten now, so that changes are journalled from the
                                // start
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
            // Its journal goes with it: the changes it holds are those of the file kept aside.
            const QString journal = session_journal::pathFor(m_path);
            if (QFileInfo::exists(journal) || QFileInfo(journal).isSymLink())
                session_file::keepAside(journal);
        }
        break;
    }
    }
}

void ScannedSession::restoreJournal(const session_file::Restored &restored)
{
    const QString journal = session_journal::pathFor(m_path);
    m_disk.generation = restored.generation;
    m_disk.wholeBytes = fileSize(m_path);
    m_disk.compactAfter = compactAfter(m_disk.wholeBytes);
    switch (restored.journal.status) {
    case session_journal::Status::Read:
        m_disk.journalBytes = session_journal::changesSize(journal);
        m_disk.wholeDue = m_wholeDue = false;
        break;
    case session_journal::Status::Missing:
    case session_journal::Status::Old: {
        // The session file holds every change: a crash came before its journal was started.
        const CheckedWrite started = session_journal::start(journal, m_disk.generation);
        m_disk.wholeDue = m_wholeDue = !started.written;
        break;
    }
    case session_journal::Status::Torn: {
        LoggerUtils::d(u"restore session journal: "_s + restored.journal.reason);
        // The changes before the cut go into a new session file, so that new ones do not follow it.
        const quint64 generation = newGeneration();
        const session_file::SaveResult compacted = session_file::compact(m_path, m_disk.generation, generation);
        if (compacted.saved && compacted.followed) {
            m_disk = {generation, fileSize(m_path), 0, compactAfter(fileSize(m_path)), false};
            m_wholeDue = false;
        }
        break;
    }
    case session_journal::Status::Unreadable: {
        const QString aside = session_file::keepAside(journal);
        if (aside.isEmpty()) {
            stopSaving(u"restore session journal failed: "_s + restored.journal.reason + u", cannot be kept aside"_s);
            return;
        }
        LoggerUtils::d(u"restore session journal failed: "_s + restored.journal.reason + u", kept aside as "_s
                       + QDir::toNativeSeparators(aside));
        // What was replayed of it is in the document alone until it is written whole.
        if (restored.journal.edits > 0)
            saveSoon();
        break;
    }
    case session_journal::Status::CannotOpen:
        stopSaving(u"restore session journal failed: "_s + restored.journal.reason);
        break;
    }
}

void ScannedSession::record(int position, int removed, int added)
{
    if (!m_document || !m_enabled)
        return;
    // From the paragraph break before the change: a paragraph made a soft join or a real one
    // changes that break. What was removed follows from the lengths before and after: Qt may
    // count the final paragraph separator in `removed`.
    const qsizetype length = m_document->characterCount() - 1;
    // A new layout (the text area's, when it shows the text) is told as the whole text added,
    // yet nothing was: an insertion always makes the text longer.
    if (removed == 0 && added > 0 && length == m_length)
        return;
    const qsizetype from = qBound<qsizetype>(0, qsizetype(position) - 1, length);
    const qsizetype to = qBound<qsizetype>(from, qsizetype(position) + added, length);
    const qsizetype replaced = m_length - length + (to - from);
    if (replaced < 0 || from + replaced > m_length) {
        m_wholeDue = true; // not a change this can follow: the next save writes the text whole
    } else if (!m_wholeDue) {
        m_changes +=
            session_journal::record({from, replaced, session_raw_text::rawText(m_document, int(from), int(to))});
    }
    m_length = length;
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
    m_dirty = false;
    if (m_wholeDue || m_disk.wholeDue) {
        // No journal follows the session file (a new or older one, a failed save): the text is
        // written whole, from a copy; the changes from now on are journalled.
        const QString raw = session_raw_text::rawText(m_document);
        m_changes.clear();
        m_wholeDue = false;
        m_writing = true;
        m_writer.start([this, raw] { finishSave(writeWhole(raw)); });
        return;
    }
    m_writing = true;
    m_writer.start([this, changes = std::exchange(m_changes, {})] { finishSave(writeChanges(changes)); });
}

void ScannedSession::finishSave(const session_file::SaveResult &result)
{
    m_lastSaveFailed = !result.saved;
    m_writing = false;
    QMetaObject::invokeMethod(
        this,
        [this, result] {
            saved(result);
            emit backgroundSaveDone();
        },
        Qt::QueuedConnection);
}

session_file::SaveResult ScannedSession::writeWhole(const QString &raw)
{
    const quint64 generation = newGeneration();
    const session_file::SaveResult result = session_file::saveWhole(m_path, raw, generation);
    if (result.saved) {
        const qint64 bytes = fileSize(m_path);
        m_disk = {generation, bytes, 0, compactAfter(bytes), !result.followed};
    } else {
        m_disk.wholeDue = true;
    }
    return result;
}

session_file::SaveResult ScannedSession::writeChanges(const QByteArray &records)
{
    if (records.isEmpty())
        return savedResult();
    const CheckedWrite appended = session_journal::append(session_journal::pathFor(m_path), records);
    if (!appended.written) {
        m_disk.wholeDue = true; // the journal may hold part of a record: the next save starts anew
        return {false, appended.diskFull, appended.error};
    }
    m_disk.journalBytes += records.size();
    if (m_disk.journalBytes > m_disk.compactAfter) {
        const quint64 generation = newGeneration();
        const session_file::SaveResult compacted = session_file::compact(m_path, m_disk.generation, generation);
        if (compacted.saved) {
            const qint64 bytes = fileSize(m_path);
            m_disk = {generation, bytes, 0, compactAfter(bytes), !compacted.followed};
        } else {
            // The changes are in the journal all the same; tried again once it has grown as much.
            m_disk.compactAfter = m_disk.journalBytes * 2;
        }
    }
    return savedResult();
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
    session_file::SaveResult result;
    if (!m_wholeDue && !m_disk.wholeDue) {
        // The changes not saved yet go into the journal, as with every save: the cost of the
        // last save follows the changes, not the length of the text.
        result = writeChanges(std::exchange(m_changes, {}));
    } else {
        // No journal follows the session file: written whole, in the paragraphs the next run
        // makes of it (those of a long text restored from an earlier release differ).
        result = writeWhole(session_raw_text::loadedRawText(m_document));
        if (result.saved)
            m_wholeDue = true; // a journal would follow the next run's paragraphs, not this document's
    }
    m_lastSaveFailed = !result.saved;
    if (m_lastSaveFailed)
        LoggerUtils::d(u"save session failed: "_s + result.error);
}

} // namespace scrivio
