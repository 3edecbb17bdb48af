#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scrivio::test {

// For as long as it lives, opens a FIFO for writing and closes it again, every few milliseconds
// from a thread of its own: that only succeeds while something has the FIFO open for reading, and
// lets a reader that waits for a writer go on (reading nothing) instead of hanging the test.
class FifoRescue {
public:
    explicit FifoRescue(const QString &path)
        : m_path(QFile::encodeName(path))
        , m_thread([this] { run(); })
    {
    }
    ~FifoRescue() { stop(); }
    FifoRescue(const FifoRescue &) = delete;
    FifoRescue &operator=(const FifoRescue &) = delete;

    // Stops, and answers how many readers it found.
    int stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_found;
    }

private:
    void run()
    {
        while (!m_stop) {
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                struct stat status {};
                if (::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) // not what replaced it
                    ++m_found;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    const QByteArray m_path;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_found = 0;
    std::thread m_thread;
};

} // namespace scrivio::test
