#pragma once

#include <QObject>

namespace scrivio {

// The pen link's connection state as last published.
class BLEStateProvider : public QObject {
    Q_OBJECT
public:
    enum State : int {
        NotConnected = 0,
        Connecting = 1, // searching or connecting
        Connected = 2,
        NotReported = 3, // the start value; the pen link never publishes it
    };

    using QObject::QObject;

    int state() const { return m_state; }
    // Stores the state and notifies, also when it is unchanged.
    void updateState(int state);

signals:
    void changed();

private:
    int m_state = NotReported;
};

} // namespace scrivio
