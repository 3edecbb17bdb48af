/*
 * Turns a stop signal into work for the event loop, since a signal handler may safely call very
 * little. The constructor makes the socket pair before it installs the handler, which writes the
 * signal number as one byte. The notifier on the other end then has readSignal announce it and ask
 * the app to quit. The write end is a static because a handler is given no object.
 */
#include "quit_signals.h"

#include "scrivio/app_lifetime.h"
#include "utils/logger_utils.h"

#ifndef Q_OS_WIN
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace scrivio {

#ifndef Q_OS_WIN

namespace {

constexpr std::array kQuitSignals{SIGTERM, SIGHUP, SIGINT};

// Written by the handler only; one set of handlers per process.
volatile sig_atomic_t s_writeFd = -1;

extern "C" void writeSignal(int signalNumber)
{
    // The interrupted code may be about to look at errno, which write can change.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(s_writeFd, &byte, 1);
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
    int fds[2];
    // When this fails, m_readFd stays -1, so the destructor leaves another instance's handlers and
    // descriptors alone.
    if (s_writeFd != -1 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) {
        LoggerUtils::d(u"quit signals: not handled"_s);
        return;
    }
    m_readFd = fds[0];
    s_writeFd = fds[1];
    auto *notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignal);

    struct sigaction action = {};
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    // Once: a second signal ends a run that hangs on its way out.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signalNumber : kQuitSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (m_readFd == -1)
        return;
    // The handlers go before the descriptors: one running after the close would write to a closed
    // or reused number.
    for (const int signalNumber : kQuitSignals)
        std::signal(signalNumber, SIG_DFL);
    ::close(s_writeFd);
    s_writeFd = -1;
    ::close(m_readFd);
}

void QuitSignals::readSignal()
{
    unsigned char byte = 0;
    // The socket does not block, so the loop ends once the waiting bytes are read.
    while (::read(m_readFd, &byte, 1) == 1) {
        LoggerUtils::d(u"quit on signal "_s + QString::number(byte));
        emit received(byte);
        quitApp(0);
    }
}

#else

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
}

QuitSignals::~QuitSignals() = default;

void QuitSignals::readSignal()
{
}

#endif

} // namespace scrivio
