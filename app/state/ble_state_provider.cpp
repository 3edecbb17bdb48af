#include "ble_state_provider.h"

namespace scrivio {

void BLEStateProvider::updateState(State state)
{
    m_state = state;
    emit changed();
}

} // namespace scrivio
