#pragma once

#include <QCoro/QCoroTask>

namespace scrivio {

// Makes sure the location and Bluetooth permissions are granted, asking for both when one is
// not; true when the pen link may use Bluetooth. A request answered "denied" is told in a toast.
QCoro::Task<bool> permissionsForBluetooth();

} // namespace scrivio
