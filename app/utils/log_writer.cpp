#include "log_writer.h"

#include "log_format.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace scrivio {

namespace {

void shutdownAtApplicationEnd()
{
    LogWriter::instance().shutdown();
}

} // namespace

LogWriter &LogWriter::instance()
{
    static LogWriter writer;
    return writer;
}

LogWriter::LogWriter()
    : m_thread([this] { run(); })
{
    // Entries still queued when the application object goes away are written then, while
    // the program's libraries are all still loaded.
    if (QCoreApplication::instance())
        qAddPostRoutine(shutdownAtApplicationEnd);
}

LogWriter::~LogWriter()
{
    shutdown();
}

void LogWriter::append(const QString &documentsDir, const QDateTime &when, const QString &text)
{
    enqueue(Entry{documentsDir, when, text, std::nullopt});
}

QFuture<QString> LogWriter::appendAndReport(const QString &documentsDir, const QDateTime &when, const QString &text)
{
    QPromise<QString> promise;
    QFuture<QString> future = promise.future();
    promise.start();
    enqueue(Entry{documentsDir, when, text, std::move(promise)});
    return future;
}

void LogWriter::enqueue(Entry entry)
{
    std::unique_lock lock(m_mutex);
    if (!m_thread.joinable()) {
        std::deque<Entry> single;
        single.push_back(std::move(entry));
        writeBatch(single);
        return;
    }
    m_queue.push_back(std::move(entry));
    lock.unlock();
    m_wake.notify_one();
}

void LogWriter::flush()
{
    std::unique_lock lock(m_mutex);
    m_drained.wait(lock, [this] { return m_queue.empty() && !m_writing; });
}

void LogWriter::shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable() || m_stopping)
            return;
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
    std::lock_guard lock(m_mutex);
    m_stopping = false;
}

void LogWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
        if (m_queue.empty())
            return;
        std::deque<Entry> batch;
        batch.swap(m_queue);
        m_writing = true;
        lock.unlock();
        writeBatch(batch);
        lock.lock();
        m_writing = false;
        if (m_queue.empty())
            m_drained.notify_all();
    }
}

void LogWriter::writeBatch(std::deque<Entry> &batch)
{
    // Consecutive entries for the same file are written with one open and close.
    auto first = batch.begin();
    while (first != batch.end()) {
        const bool writable = !first->documentsDir.isEmpty() && !first->text.isEmpty();
        const QString path = writable ? log_format::logFilePath(first->documentsDir, first->when.date()) : QString();
        auto last = first + 1;
        QByteArray bytes = writable ? log_format::logEntry(first->when.time(), first->text).toUtf8() : QByteArray();
        while (writable && last != batch.end() && !last->text.isEmpty() && !last->documentsDir.isEmpty()
               && log_format::logFilePath(last->documentsDir, last->when.date()) == path) {
            bytes += log_format::logEntry(last->when.time(), last->text).toUtf8();
            ++last;
        }

        bool written = false;
        if (writable && QDir().mkpath(QFileInfo(path).absolutePath())) {
            QFile file(path);
            written = file.open(QIODevice::WriteOnly | QIODevice::Append)
                && file.write(bytes) == bytes.size();
        }
        // A failed write loses the entries without a word: the log cannot report on itself.
        const QString result = written ? QDir::toNativeSeparators(path) : QString();
        for (auto entry = first; entry != last; ++entry) {
            if (entry->result) {
                entry->result->addResult(result);
                entry->result->finish();
            }
        }
        first = last;
    }
}

} // namespace scrivio
