#include "log_writer.h"

#include "log_format.h"
#include "private_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iterator>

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

void LogWriter::appendBounded(const QString &documentsDir, const QDateTime &when, const QString &bounded)
{
    enqueue(Entry{documentsDir, when, bounded, std::nullopt, true});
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
        Batch single;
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
        Batch batch;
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

void LogWriter::writeBatch(Batch &batch)
{
    const auto filePath = [](const Entry &entry) {
        return entry.documentsDir.isEmpty() || entry.text.isEmpty()
            ? QString()
            : log_format::logFilePath(entry.documentsDir, entry.when.date());
    };
    // Consecutive entries for the same file are written with one open and close.
    auto first = batch.begin();
    while (first != batch.end()) {
        const QString path = filePath(*first);
        auto last = first + 1;
        while (!path.isEmpty() && last != batch.end() && filePath(*last) == path)
            ++last;
        const auto written = path.isEmpty() ? first : appendToFile(path, first, last);
        // A failed write loses the entries without a word: the log cannot report on itself.
        const QString nativePath = QDir::toNativeSeparators(path);
        for (auto entry = first; entry != last; ++entry) {
            if (entry->result) {
                entry->result->addResult(entry < written ? nativePath : QString());
                entry->result->finish();
            }
        }
        first = last;
    }
}

LogWriter::Batch::iterator LogWriter::appendToFile(const QString &path, Batch::iterator first, Batch::iterator last)
{
    // A day's file also received that day of earlier months: it holds only this month's.
    const QFileInfo info(path);
    const bool startAfresh = info.exists() && log_format::isFromAnEarlierMonth(info.lastModified(), first->when.date());
    const qint64 size = info.exists() && !startAfresh ? info.size() : 0;
    // A full file already ends with the line that says so.
    if (size >= log_format::kMaxFileBytes)
        return first;

    QByteArray bytes;
    auto entry = first;
    while (entry != last && size + bytes.size() < log_format::kMaxFileBytes) {
        const QTime time = entry->when.time();
        const QString text =
            entry->bounded ? log_format::boundedLogEntry(time, entry->text) : log_format::logEntry(time, entry->text);
        bytes += text.toUtf8();
        ++entry;
    }
    if (size + bytes.size() >= log_format::kMaxFileBytes)
        bytes += log_format::fileFullEntry(std::prev(entry)->when.time()).toUtf8();

    if (!makePrivateFolder(info.absolutePath()))
        return first;
    QFile file(path);
    const bool written =
        openPrivate(file, QIODevice::WriteOnly | (startAfresh ? QIODevice::Truncate : QIODevice::Append))
        && file.write(bytes) == bytes.size();
    return written ? entry : first;
}

} // namespace scrivio
