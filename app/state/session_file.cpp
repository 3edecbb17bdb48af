#include "session_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace scrivio::session_file {

namespace {

const QString kFormat = u"scrivio-session"_s;
constexpr int kVersion = 1;

Loaded unreadable(QString reason)
{
    return {Status::Unreadable, {}, std::move(reason)};
}

// Opens a file for reading that was a regular file a moment ago, without waiting when it has been
// replaced by a FIFO meanwhile. Answers "" or why it cannot be read.
QString openRegularFile(QFile &file, const QString &path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return u"not a regular file"_s;
    }
    // Regular files ignore O_NONBLOCK; cleared all the same, so that reads are plain reads.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
#endif
    return {};
}

// Flushes the new file to the disk, where a full disk may show only now. Answers "" or why not.
QString syncToDisk(QSaveFile &file)
{
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0)
        return u"cannot write the new file to the disk: "_s + QString::fromLocal8Bit(std::strerror(errno));
#else
    Q_UNUSED(file); // QSaveFile::commit() flushes it to the disk
#endif
    return {};
}

// A failed save: the new file is dropped, the old one stays as it was.
SaveResult failed(QSaveFile &file, const QString &folder, qint64 needed, const QString &why)
{
    // Qt tells a full disk as a resource error where it knows it (ENOSPC); elsewhere the room
    // there was (what is free plus what the new file took of it) tells.
    const qint64 free = QStorageInfo(folder).bytesAvailable();
    const qint64 taken = file.isOpen() ? std::max<qint64>(file.size(), 0) : 0;
    const bool diskFull = file.error() == QFileDevice::ResourceError || (free >= 0 && free + taken < needed);
    file.cancelWriting(); // the new file is removed when `file` goes
    return {false, diskFull, why};
}

} // namespace

Loaded load(const QString &path)
{
    // Looked at before it is opened: opening a FIFO waits for a writer, and reading a device
    // may never end.
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (info.isDir())
        return {Status::CannotOpen, {}, u"a folder is in its place"_s};
    if (!info.isFile())
        return unreadable(u"not a regular file"_s);
    QFile file;
    if (const QString failure = openRegularFile(file, path); !failure.isEmpty())
        return {Status::CannotOpen, {}, failure};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {Status::CannotOpen, {}, file.errorString()};
    // QJsonDocument would take malformed UTF-8 inside a string as U+FFFD: check it first.
    QStringDecoder utf8(QStringDecoder::Utf8);
    [[maybe_unused]] const QString decoded = utf8(bytes);
    if (utf8.hasError())
        return unreadable(u"not UTF-8"_s);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return unreadable(parseError.errorString() + u" at "_s + QString::number(parseError.offset));
    const QJsonObject root = document.object();
    if (root.value(u"format"_s).toString() != kFormat || root.value(u"version"_s).toInt() != kVersion
        || !root.value(u"text"_s).isString())
        return unreadable(u"not a saved session"_s);
    return {Status::Loaded, root.value(u"text"_s).toString(), {}};
}

SaveResult save(const QString &path, const QString &text)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return {false, false, u"cannot create the folder "_s + QDir::toNativeSeparators(folder)};
    const QJsonObject root{{u"format"_s, kFormat}, {u"version"_s, kVersion}, {u"text"_s, text}};
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Compact);
    // Not even started when it cannot fit: the new file would only take the disk's last bytes
    // from everything else for a moment.
    if (const qint64 free = QStorageInfo(folder).bytesAvailable(); free >= 0 && free < bytes.size())
        return {false, true, u"the disk is full: %1 bytes free, %2 needed"_s.arg(free).arg(bytes.size())};

    // Unbuffered: QSaveFile::commit() does not fail when its last flush fails, and a buffered
    // write would then rename a short file over the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(file, folder, bytes.size(), u"cannot create the new file: "_s + file.errorString());
    // A write may take only part of the bytes (the disk filled up meanwhile): go on until all are
    // written or a write fails, which then gives the reason.
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
        if (step <= 0)
            return failed(file, folder, bytes.size(),
                          u"written %1 of %2 bytes: "_s.arg(written).arg(bytes.size()) + file.errorString());
        written += step;
    }
    if (const QString failure = syncToDisk(file); !failure.isEmpty())
        return failed(file, folder, bytes.size(), failure);
    if (file.size() != bytes.size())
        return failed(file, folder, bytes.size(),
                      u"the new file holds %1 of %2 bytes"_s.arg(file.size()).arg(bytes.size()));
    if (!file.commit() || file.error() != QFileDevice::NoError)
        return failed(file, folder, bytes.size(), u"cannot replace the saved file: "_s + file.errorString());
    return {true, false, {}};
}

QString keepAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString aside = path + u".unreadable-"_s + stamp;
        if (attempt > 0)
            aside += u'-' + QString::number(attempt);
        if (QFile::exists(aside))
            continue;
        // QDir::rename only renames: QFile::rename would fall back to copying, which reads.
        return QDir().rename(path, aside) ? aside : QString();
    }
    return {};
}

} // namespace scrivio::session_file
