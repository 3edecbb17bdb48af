#include "checked_write.h"

#include "private_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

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

// A failed write: the new file is dropped, what was at the path stays as it was.
CheckedWrite failed(QSaveFile &file, const QString &folder, qint64 needed, const QString &why)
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

CheckedWrite writeChecked(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return {false, false, u"cannot create the folder "_s + QDir::toNativeSeparators(folder)};
    // Not even started when it cannot fit: the new file would only take the disk's last bytes
    // from everything else for a moment.
    if (const qint64 free = QStorageInfo(folder).bytesAvailable(); free >= 0 && free < bytes.size())
        return {false, true, u"the disk is full: %1 bytes free, %2 needed"_s.arg(free).arg(bytes.size())};

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(file, folder, bytes.size(), u"cannot create the new file: "_s + file.errorString());
    // QSaveFile gives a new file the umask's permissions and a replacing one those of the file it
    // replaces: taken to the user's alone before the first byte goes in.
    makePrivate(file);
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
        return failed(file, folder, bytes.size(), u"cannot put the new file in place: "_s + file.errorString());
    return {true, false, {}};
}

} // namespace scrivio
