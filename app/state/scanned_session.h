#pragma once

#include "session_file.h"
#include "utils/ticker.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <memory>

class QTextDocument;

namespace scrivio {

// Keeps the scanned text across runs: restores the saved text into the document when it is
// created, saves it shortly after every change (the pen's scans and the user's edits, Clear
// and undo included) and at once when it is destroyed. A save appends the changes made since
// the last one to the session's journal (session_journal), each read from the document's
// changed range only, so that its cost follows the changes, not the length of the text; the
// writer thread writes the session file whole again from the file and its journal once the
// journal outgrows it (or a few MB). The session file is written whole only where no journal can
// follow it: a new session, one restored from an earlier release's file (rewritten at start) or
// after a failed save. Saving happens on a writer thread of its own; one save is written at a
// time, and changes made meanwhile go into the next; the save at exit is made on the calling
// thread. A crash loses at most the changes of the last save delay. A save that fails leaves the saved
// file as it was; it is logged and told to the user once until a save succeeds again (saying so
// when the disk is full), and tried again with the next change and at exit.
class ScannedSession : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSaveDelay{1000};

    // path is the session file. A file with content that cannot be read is kept aside under a
    // new name and the document starts empty; a file that cannot be opened, or not kept aside,
    // is left as it is and this run does not save over it. Destroy the session before the
    // document so that its last changes are saved. makeTicker makes the timer of the save delay.
    ScannedSession(QTextDocument *document, QString path, QObject *parent = nullptr,
                   const TickerFactory &makeTicker = makeQtTicker);
    ~ScannedSession() override;

    // Writes a pending change now, on the calling thread, once every save under way is done.
    void flush();

    const QString &path() const { return m_path; }
    // False when this run does not save (the saved file could not be read and is kept as it is).
    bool saving() const { return m_enabled; }

signals:
    // A save on the writer thread is done, written or not; a failure is logged and told by then.
    void backgroundSaveDone();

private:
    void restore();
    void stopSaving(const QString &why);
    void saveSoon();
    void startSaveTimer();
    void restoreJournal(const session_file::Restored &restored);
    void record(int position, int removed, int added);
    void saveInBackground();
    void finishSave(const session_file::SaveResult &result);
    session_file::SaveResult writeWhole(const QString &raw);
    session_file::SaveResult writeChanges(const QByteArray &records);
    void saved(const session_file::SaveResult &result);
    void tellUserOnce(bool diskFull = false);

    QPointer<QTextDocument> m_document;
    const QString m_path;
    std::unique_ptr<Ticker> m_saveTimer;
    QThreadPool m_writer;
    bool m_enabled = true;
    bool m_saveDue = false;  // the save timer is running
    bool m_dirty = false;    // changed since the text was last handed to the writer
    bool m_failing = false;  // the last save failed (logged once until one succeeds)
    bool m_userTold = false; // the user was told that the text is not being saved
    bool m_wholeDue = false; // the next save writes the text whole (no journal follows)
    QByteArray m_changes;    // journal records of the changes not handed to the writer yet
    qsizetype m_length = 0;  // the document's length in raw text when last recorded
    // What is on the disk: the writer thread's while a save is under way, the UI thread's else.
    struct OnDisk {
        quint64 generation = 0;  // of the session file the journal follows (0: none)
        qint64 wholeBytes = 0;   // the size of the session file
        qint64 journalBytes = 0; // the records in the journal
        qint64 compactAfter = 0; // journal bytes that make the session file be written anew
        bool wholeDue = true;    // no journal can be appended to: the next save writes whole
    } m_disk;
    std::atomic<bool> m_writing = false; // a save is on the writer thread
    std::atomic<bool> m_lastSaveFailed = false;
};

} // namespace scrivio
