#include "private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace scrivio {

#ifdef Q_OS_UNIX
namespace {

// What QFileInfo adds about the current user's own access: not part of the file's mode.
constexpr QFileDevice::Permissions kCurrentUser = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

void restrict(const QString &path, QFileDevice::Permissions wanted)
{
    if ((QFile::permissions(path) & ~kCurrentUser) != wanted)
        QFile::setPermissions(path, wanted);
}

} // namespace
#endif

bool makePrivateFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
#ifdef Q_OS_UNIX
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(QFileInfo(folder).absolutePath()))
            return false;
        // Fails when another thread made it meanwhile: looked at below all the same.
        QDir().mkdir(folder, kPrivateFolderPermissions);
    }
    if (!QFileInfo(folder).isDir())
        return false;
    // mkdir leaves out what the umask takes away, and a folder of an earlier run may be open.
    restrict(folder, kPrivateFolderPermissions);
    return true;
#else
    return QDir().mkpath(folder);
#endif
}

void makePrivate(QFileDevice &file)
{
#ifdef Q_OS_UNIX
    if ((file.permissions() & ~kCurrentUser) != kPrivateFilePermissions)
        file.setPermissions(kPrivateFilePermissions);
#else
    Q_UNUSED(file);
#endif
}

bool openPrivate(QFile &file, QIODevice::OpenMode mode)
{
#ifdef Q_OS_UNIX
    if (!file.open(mode, kPrivateFilePermissions))
        return false;
    makePrivate(file); // the umask may have taken more, or the file was there
    return true;
#else
    // Windows would give a file created with permissions an access list of its own.
    return file.open(mode);
#endif
}

void makePrivateFile(const QString &path)
{
#ifdef Q_OS_UNIX
    if (QFileInfo::exists(path)) {
        restrict(path, kPrivateFilePermissions);
        return;
    }
    QFile file(path);
    openPrivate(file, QIODevice::WriteOnly | QIODevice::NewOnly);
#else
    Q_UNUSED(path);
#endif
}

} // namespace scrivio
