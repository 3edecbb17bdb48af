#include "session_file.h"

#include "utils/checked_write.h"
#include "utils/private_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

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
    const QJsonObject root{{u"format"_s, kFormat}, {u"version"_s, kVersion}, {u"text"_s, text}};
    // The folder is the program's (the app data folder): writeChecked tells why when it is not there.
    makePrivateFolder(QFileInfo(path).absolutePath());
    const CheckedWrite result = writeChecked(path, QJsonDocument(root).toJson(QJsonDocument::Compact));
    return {result.written, result.diskFull, result.error};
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
