#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace scrivio {

// The pen link as the screens see it, whatever Bluetooth stack stands behind it.
class BLEAbs : public QObject {
    Q_OBJECT
public:
    // Availability values: 5 Bluetooth on, 4 off, 3 not known (or unsupported).
    enum Availability : int { Unknown = 3, Off = 4, On = 5 };

    using QObject::QObject;

    // Re-reads the adapter's availability and starts a scan for the pen when idle.
    virtual QCoro::Task<> checkBLE() = 0;
    // The user asked for a search: shows it and restarts the scan countdown.
    virtual void resetScan() = 0;
    // Sends a text command to the connected pen; true when every byte was written.
    virtual QCoro::Task<bool> sendData(QString text) = 0;
    // Stops scanning, unsubscribes, disconnects and lets go of the Bluetooth client.
    virtual void dispose() = 0;

    virtual Availability availability() const = 0;
};

} // namespace scrivio
