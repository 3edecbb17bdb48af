#pragma once

#include "connection_state.h"
#include "scrivio/platform/ble_central.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace scrivio {

// The pen link as the screens see it, whatever Bluetooth stack stands behind it. It knows no
// screen: what it has to tell, it tells through its signals.
class BLEAbs : public QObject {
    Q_OBJECT
public:
    // Availability values: 5 Bluetooth on, 4 off, 3 not known (or unsupported).
    enum Availability : int { Unknown = 3, Off = 4, On = 5 };
    Q_ENUM(Availability)

    // What the user is to be told; the app chooses the words.
    enum class Notice { BluetoothOff, BluetoothUnavailable, PenConnected };
    Q_ENUM(Notice)

    using QObject::QObject;

    // Re-reads the adapter's availability and starts a scan for the pen when idle.
    virtual QCoro::Task<> checkBLE() = 0;
    // The user asked for a search: shows it and restarts the scan countdown.
    virtual void resetScan() = 0;
    // Sends a text command to the connected pen; true when every byte was written.
    virtual QCoro::Task<bool> sendData(QString text) = 0;
    // The recognition language the pen scans in: it decides how received scans are joined.
    virtual void setScanLanguage(const QString &languageId) = 0;
    // Stops scanning, unsubscribes, disconnects and lets go of the Bluetooth client.
    virtual void dispose() = 0;

    virtual Availability availability() const = 0;

    // The user chose this pen instead of the remembered one: it is remembered as confirmed, any
    // other connection is dropped and it is connected.
    virtual void usePen(const platform::BleScanRecord &record) = 0;
    // Forgets the remembered pen and disconnects the one connected; the user's next search
    // remembers the pen it finds.
    virtual void forgetPen() = 0;
    // The pen connected now, as the stack reported it.
    virtual std::optional<platform::BleScanRecord> connectedPen() const = 0;

signals:
    // The connection state, on every publication (also when it is unchanged).
    void statePublished(scrivio::ConnectionState state);
    // A whole scan from the pen, joined as the scan language wants it.
    void scanReceived(const QString &text);
    void noticeRaised(scrivio::BLEAbs::Notice notice);
    // A device with a pen's name and service that is not the remembered pen; it is not connected
    // unless the user chooses it (usePen). Once per device per search.
    void penOffered(const scrivio::platform::BleScanRecord &record);
    // The remembered pen was remembered, replaced or forgotten.
    void trustChanged();
};

} // namespace scrivio
