#pragma once

#include <QObject>

namespace scrivio {

// Ends the run as closing the window does when the process is asked to stop (SIGTERM, SIGHUP,
// SIGINT), so that the normal way out, which saves what is pending, is taken. The signal is
// only written to a socket pair by the handler; the event loop reads it. A second signal of
// the same kind has its default effect, for a run that does not get to its end. Does nothing
// where there are no such signals (Windows).
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

signals:
    // The signal's number, before the run is asked to end.
    void received(int signalNumber);

private:
    void readSignal();

    int m_readFd = -1;
};

} // namespace scrivio
