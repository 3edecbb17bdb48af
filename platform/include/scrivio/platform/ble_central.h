#pragma once

#include "scrivio/platform/handler_slot.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

namespace scrivio::platform {

// The state of the Bluetooth adapter.
enum class BleAvailability { Unknown, Resetting, Unsupported, Unauthorized, Off, On };

// The link state of one device.
enum class BleConnectionState { Disconnected, Connecting, Connected, Disconnecting };

enum class BleNotificationMode { Disabled, Notification };

// An advertising device as a scan reports it. deviceId identifies the device for every
// other call; name is empty when the device advertises none.
struct BleScanRecord {
    QString deviceId;
    QString name;
    bool paired = false;
};

// UUIDs are lower-case 128-bit texts with hyphens: "0000fff7-0000-1000-8000-00805f9b34fb".
struct BleCharacteristic {
    QString uuid;
};

struct BleService {
    BleService() = default;
    BleService(QString serviceUuid, QList<BleCharacteristic> serviceCharacteristics, QString failure = {})
        : uuid(std::move(serviceUuid))
        , characteristics(std::move(serviceCharacteristics))
        , error(std::move(failure))
    {
    }

    QString uuid;
    QList<BleCharacteristic> characteristics;
    // Why the service's characteristics could not be listed (access denied, say); empty when
    // they were. A service with an error has no characteristics.
    QString error;
};

struct BleScanFilter {
    QStringList serviceUuids; // only devices advertising one of these services are reported
};

// The outcome of an operation that is waited for: a value, or the reason it failed.
template<class T = std::monostate>
struct BleResult {
    std::optional<T> value;
    QString error;

    bool ok() const { return value.has_value(); }
    static BleResult success(T result = {}) { return {std::move(result), {}}; }
    static BleResult failure(QString reason) { return {std::nullopt, std::move(reason)}; }
};

// A Bluetooth LE central: finds, connects to and talks with peripherals. Every handler and
// every completion is delivered on the thread that owns the client (the UI thread). There is
// one slot per handler: setting a handler replaces the previous one, and an empty function
// clears it. A handler is copied before it is called, so a handler may replace or clear
// handlers, its own included, while it runs.
class BleCentral {
public:
    static constexpr const char *kServiceName = "scrivio.ble_central";

    using AvailabilityHandler = std::function<void(BleAvailability)>;
    using ScanResultHandler = std::function<void(const BleScanRecord &)>;
    // A failed connection attempt is reported as not connected; error may explain it.
    using ConnectionHandler = std::function<void(const QString &deviceId, bool connected, const QString &error)>;
    using ValueHandler =
        std::function<void(const QString &deviceId, const QString &characteristicUuid, const QByteArray &value)>;

    virtual ~BleCentral() = default;

    // Setting a handler makes the client query the availability and report it to the new
    // handler once, from the event loop (never from inside this call). Afterwards every
    // change is reported.
    void setAvailabilityHandler(AvailabilityHandler handler)
    {
        m_availabilityHandler = std::move(handler);
        if (m_availabilityHandler)
            queueAvailabilityReport();
    }
    void setScanResultHandler(ScanResultHandler handler) { m_scanResultHandler = std::move(handler); }
    void setConnectionHandler(ConnectionHandler handler) { m_connectionHandler = std::move(handler); }
    void setValueHandler(ValueHandler handler) { m_valueHandler = std::move(handler); }

    // Commands (availability and connection-state queries, disconnect, service discovery,
    // notification switch, write) fail when they take longer than this.
    virtual void setCommandTimeout(std::chrono::milliseconds timeout) = 0;

    virtual QCoro::Task<BleResult<BleAvailability>> availability() = 0;

    // Scan records arrive at the scan-result handler until stopScan.
    virtual void startScan(const BleScanFilter &filter) = 0;
    virtual void stopScan() = 0;

    virtual QCoro::Task<BleResult<BleConnectionState>> connectionState(const QString &deviceId) = 0;
    // The outcome arrives at the connection handler.
    virtual void connect(const QString &deviceId) = 0;
    virtual void disconnect(const QString &deviceId) = 0;

    // The device's services, each with its characteristics. A service whose details could not
    // be discovered is listed with its error; the call fails only when the services could not
    // be listed at all (the device is not connected, went away or did not answer in time).
    virtual QCoro::Task<BleResult<QList<BleService>>> discoverServices(const QString &deviceId) = 0;
    // Notifications of the characteristic then arrive at the value handler (or stop).
    virtual void setNotification(const QString &deviceId, const QString &serviceUuid, const QString &characteristicUuid,
                                 BleNotificationMode mode) = 0;
    // A write with response: completes when the peripheral confirmed it.
    virtual QCoro::Task<BleResult<>> write(const QString &deviceId, const QString &serviceUuid,
                                           const QString &characteristicUuid, const QByteArray &value) = 0;

protected:
    // An availability handler was set: query the availability and report it from the event loop.
    virtual void queueAvailabilityReport() = 0;

    // The handlers the client reports to.
    HandlerSlot<AvailabilityHandler> m_availabilityHandler;
    HandlerSlot<ScanResultHandler> m_scanResultHandler;
    HandlerSlot<ConnectionHandler> m_connectionHandler;
    HandlerSlot<ValueHandler> m_valueHandler;
};

} // namespace scrivio::platform
