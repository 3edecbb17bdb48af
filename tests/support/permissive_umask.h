#pragma once

#include <QFile>
#include <QString>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/types.h>
#endif

namespace scrivio::test {

#ifdef Q_OS_UNIX

inline constexpr bool kFileModes = true;

// Sets the process's umask to 0 while it lives, so that a file or folder made without an
// explicit mode comes out readable by everyone, and a mode the code sets shows as its own.
class PermissiveUmask {
public:
    PermissiveUmask()
        : m_previous(::umask(0))
    {
    }
    ~PermissiveUmask() { ::umask(m_previous); }
    PermissiveUmask(const PermissiveUmask &) = delete;
    PermissiveUmask &operator=(const PermissiveUmask &) = delete;

private:
    const mode_t m_previous;
};

// The permission bits of what is at path (setuid, setgid and sticky included), or -1.
inline int modeOf(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return static_cast<int>(status.st_mode & 07777);
}

// Makes path's permission bits exactly mode.
inline bool setMode(const QString &path, int mode)
{
    return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}

#else

// File modes are POSIX: stand-ins so that the tests build, to be skipped.
inline constexpr bool kFileModes = false;

class PermissiveUmask {};

inline int modeOf(const QString &)
{
    return -1;
}

inline bool setMode(const QString &, int)
{
    return false;
}

#endif

} // namespace scrivio::test
