#pragma once

#include <QCoro/QCoroTask>

namespace scrivio {

// Makes sure the location and Bluetooth permissions are granted, asking for both when one is
// not, then starts the pen link's Bluetooth check. A request answered "denied" ends it with
// a toast instead.
QCoro::Task<> checkPermissionsThenBluetooth();

} // namespace scrivio
