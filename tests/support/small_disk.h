#pragma once

#include "utils/log_writer.h"
#include "utils/logger_utils.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/mount.h>
#include <sys/resource.h>

namespace scrivio::test {

// A folder that runs out of room and gets it back, as often as a test needs: a small tmpfs
// mounted on the folder and filled up (ENOSPC), where this process may mount one (root); or
// else a limit on the size of the files this process writes, so that a write past it fails
// (EFBIG) wherever it is, the diagnostic log staying below it.
class SmallDisk {
public:
    enum class Kind { Tmpfs, FileSizeLimit };

    // fileSizeLimit: the most a file may hold under the limit, more than the test's log.
    SmallDisk(Kind kind, QString folder, rlim_t fileSizeLimit = 16384)
        : m_kind(kind)
        , m_folder(std::move(folder))
        , m_fileSizeLimit(fileSizeLimit)
    {
        if (m_kind == Kind::Tmpfs) {
            if (mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", 0, "size=256k") == 0)
                m_mounted = true;
            else
                m_unavailable = QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(strerror(errno));
        }
    }
    ~SmallDisk()
    {
        makeRoom();
        if (m_mounted)
            umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    // Why this kind cannot be had here; "" when it can.
    QString unavailable() const { return m_unavailable; }

    // From now on a write into the folder fails, past the given room on a tmpfs.
    bool fill(qint64 room = 0)
    {
        // What is logged so far is not cut off, and the day's log has its file (on a tmpfs, a
        // block of its own that the next lines still go into).
        LoggerUtils::d(QStringLiteral("test: the disk is full from here on"));
        LogWriter::instance().flush();
        if (m_kind == Kind::Tmpfs) {
            QFile filler(fillerPath());
            if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
                return false;
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size()) {}
            return filler.resize(std::max<qint64>(filler.size() - room, 0));
        }
        getrlimit(RLIMIT_FSIZE, &m_oldLimit);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails, not the process
        rlimit limit = m_oldLimit;
        limit.rlim_cur = m_fileSizeLimit;
        m_limited = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        return m_limited;
    }

    // Writes succeed again.
    void makeRoom()
    {
        if (m_mounted)
            QFile::remove(fillerPath());
        if (std::exchange(m_limited, false)) {
            setrlimit(RLIMIT_FSIZE, &m_oldLimit);
            std::signal(SIGXFSZ, m_oldHandler);
        }
    }

private:
    QString fillerPath() const { return QDir(m_folder).filePath(QStringLiteral("filler")); }

    Kind m_kind;
    QString m_folder;
    rlim_t m_fileSizeLimit;
    QString m_unavailable;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_oldLimit{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

} // namespace scrivio::test
