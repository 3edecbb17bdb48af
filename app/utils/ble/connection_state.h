#pragma once

namespace scrivio {

// The pen link's connection state as it publishes it. The numbers are the published and
// logged values.
enum ConnectionState : int {
    NotConnected = 0,
    Connecting = 1, // searching or connecting
    Connected = 2,
    NotReported = 3, // nothing published yet; the pen link never publishes it
};

} // namespace scrivio
