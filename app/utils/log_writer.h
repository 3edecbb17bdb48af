#pragma once

#include <QDateTime>
#include <QFuture>
#include <QPromise>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace scrivio {

// Appends log entries to the day-of-month log files on a thread of its own, in the order
// they were handed in, so that logging never waits for the disk. A file left from the same
// day of an earlier month is started afresh, and a day's file stops growing at
// log_format::kMaxFileBytes, with a last line saying so.
class LogWriter {
public:
    static LogWriter &instance();
    ~LogWriter();

    LogWriter(const LogWriter &) = delete;
    LogWriter &operator=(const LogWriter &) = delete;

    // Queues an entry for documentsDir, stamped with `when`.
    void append(const QString &documentsDir, const QDateTime &when, const QString &text);
    // The same, and the future gets the log file's path, or "" when nothing was written.
    QFuture<QString> appendAndReport(const QString &documentsDir, const QDateTime &when, const QString &text);
    // Queues an entry whose text is already as the entry carries it (log_format::boundedText):
    // a long text known only by its beginning and its length.
    void appendBounded(const QString &documentsDir, const QDateTime &when, const QString &bounded);

    // Waits until every entry queued so far is on disk.
    void flush();
    // Writes what is queued and ends the thread; later entries are written at once.
    void shutdown();

private:
    struct Entry {
        QString documentsDir;
        QDateTime when;
        QString text;
        std::optional<QPromise<QString>> result;
        bool bounded = false;
    };

    using Batch = std::deque<Entry>;

    LogWriter();
    void enqueue(Entry entry);
    void run();
    static void writeBatch(Batch &batch);
    // Appends the entries [first, last), all bound for the file at path, as far as the day's
    // limit allows, and returns the end of those written: first when none were.
    static Batch::iterator appendToFile(const QString &path, Batch::iterator first, Batch::iterator last);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    Batch m_queue;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace scrivio
