#pragma once

#include <QFile>
#include <QString>

namespace scrivio {

// The program's files hold what the user scanned: on Linux and other POSIX systems they are the
// user's alone, each file rw------- and each of the program's folders rwx------, whatever the
// umask. On Windows they are in the user's profile, whose default access list already keeps
// others out: these do nothing there beyond making a folder.
inline constexpr QFileDevice::Permissions kPrivateFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kPrivateFolderPermissions = kPrivateFilePermissions | QFileDevice::ExeOwner;

// Creates the folder with kPrivateFolderPermissions (the missing folders above it as
// QDir::mkpath makes them: they are not the program's), or takes an existing one down to that.
// False when no folder is there afterwards; one that cannot be changed (another user's) counts.
// Safe to call from any thread.
bool makePrivateFolder(const QString &path);

// Takes an open file (a QFile, the new file of a QSaveFile) to kPrivateFilePermissions.
void makePrivate(QFileDevice &file);

// Opens the file as QFile::open does, one it creates made with kPrivateFilePermissions from the
// start, and takes an existing one down to them.
bool openPrivate(QFile &file, QIODevice::OpenMode mode);

// Creates an empty file at path with kPrivateFilePermissions when nothing is there, or takes an
// existing one down to that, without opening it: for writers that create the file themselves
// and keep the permissions of one they replace.
void makePrivateFile(const QString &path);

} // namespace scrivio
