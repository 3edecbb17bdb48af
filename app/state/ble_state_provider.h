#pragma once

#include "utils/ble/connection_state.h"

#include <QObject>

namespace scrivio {

// The pen link's connection state as last published.
class BLEStateProvider : public QObject {
    Q_OBJECT
public:
    using State = ConnectionState;
    using enum ConnectionState;

    using QObject::QObject;

    State state() const { return m_state; }
    // Stores the state and notifies, also when it is unchanged.
    void updateState(State state);

signals:
    void changed();

private:
    State m_state = NotReported;
};

} // namespace scrivio
