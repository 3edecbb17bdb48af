#pragma once

#include "scrivio/platform/ble_central.h"

#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QDeadlineTimer>
#include <QHash>
#include <QLowEnergyController>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothLocalDevice;

namespace scrivio {

namespace ble {
class AdapterWatch;
class Link;
class Pending;
class ServiceSlot;
} // namespace ble

// The Bluetooth LE central over QtBluetooth: WinRT on Windows, BlueZ's D-Bus API on Linux.
// Lives on the thread that created it; every handler is called from that thread's event loop.
class QtBleCentral final : public QObject, public platform::BleCentral {
    Q_OBJECT
public:
    QtBleCentral();
    ~QtBleCentral() override;

    void setCommandTimeout(std::chrono::milliseconds timeout) override;

    QCoro::Task<platform::BleResult<platform::BleAvailability>> availability() override;

    void startScan(const platform::BleScanFilter &filter) override;
    void stopScan() override;

    QCoro::Task<platform::BleResult<platform::BleConnectionState>> connectionState(const QString &deviceId) override;
    void connect(const QString &deviceId) override;
    void disconnect(const QString &deviceId) override;

    QCoro::Task<platform::BleResult<QList<platform::BleService>>> discoverServices(const QString &deviceId) override;
    void setNotification(const QString &deviceId, const QString &serviceUuid, const QString &characteristicUuid,
                         platform::BleNotificationMode mode) override;
    QCoro::Task<platform::BleResult<>> write(const QString &deviceId, const QString &serviceUuid,
                                             const QString &characteristicUuid, const QByteArray &value) override;

protected:
    void queueAvailabilityReport() override;

private:
    // Only declared here, which is enough for a return type; the full definition must come before
    // findCharacteristic is defined or called.
    struct Target;

    platform::BleAvailability refreshAvailability(bool reportChange);
    void scheduleAvailabilityRefresh(bool recreateLocalDevice);
    void recreateLocalDevice();
    void ensureAvailabilityTracked();
    void onAvailabilityChanged(platform::BleAvailability availability);

    void startAgent();
    void stopAgent();
    void onAgentStopped();
    void onAgentError();
    void onDeviceSeen(const QBluetoothDeviceInfo &info);
    void flushScanReports();
    bool isPaired(const QString &deviceId, const QBluetoothDeviceInfo &info);

    // Returns a raw pointer, which does not turn null when the link is deleted, so look the link
    // up again after a suspension instead of keeping it.
    ble::Link *liveLink(const QString &deviceId) const;
    void wireController(ble::Link *link);
    void onLinkError(ble::Link *link, QLowEnergyController::Error error);
    void onLinkState(ble::Link *link, QLowEnergyController::ControllerState state);
    void endLink(ble::Link *link, const QString &error, bool report = true);
    void reportConnection(const QString &deviceId, bool connected, const QString &error);
    void renewServices(ble::Link *link);
    Target findCharacteristic(const QString &deviceId, const QString &serviceUuid,
                              const QString &characteristicUuid) const;

    // The coroutines take their strings by value so that the coroutine frame owns copies. A
    // reference parameter, as in the public methods, could dangle once the task suspends and the
    // caller's string is gone.
    QCoro::Task<platform::BleResult<QList<platform::BleService>>> discover(QString deviceId);
    QCoro::Task<> switchNotification(QString deviceId, QString serviceUuid, QString characteristicUuid,
                                     platform::BleNotificationMode mode);
    QCoro::Task<platform::BleResult<>> writeValue(QString deviceId, QString serviceUuid, QString characteristicUuid,
                                                  QByteArray value);

    // Fails the wait with failure once the deadline passes.
    void armTimeout(const std::shared_ptr<ble::Pending> &pending, QDeadlineTimer deadline, const QString &failure);

    // Default of 15 seconds. A QDeadlineTimer is a fixed point in time, not a duration: if two
    // waits share one 15 s deadline and the first takes 4 s, the second has 11 s left.
    std::chrono::milliseconds m_timeout{15000};

    ble::AdapterWatch *m_adapterWatch = nullptr;
    QPointer<QBluetoothLocalDevice> m_local;
    // Empty is distinct from any availability value: it means none has been recorded.
    std::optional<platform::BleAvailability> m_availability;
    bool m_initialAvailabilityReportPosted = false;
    bool m_availabilityRefreshPosted = false;
    bool m_recreateLocalDevice = false;

    // QPointer becomes null when the agent is destroyed, so test it before use.
    QPointer<QBluetoothDeviceDiscoveryAgent> m_agent;
    bool m_scanWanted = false;
    bool m_agentFailed = false;
    bool m_scanFiltered = false;
    QList<QBluetoothUuid> m_scanFilter;
    QTimer m_scanRetry;
    // Keeps an order for the ids, which QHash does not; the hash below holds one info per id, so
    // the two must be changed together.
    QStringList m_scanQueueOrder;
    QHash<QString, QBluetoothDeviceInfo> m_scanQueue;
    bool m_scanFlushPosted = false;
    // A missing id differs from a stored false, but value() returns false for both; use contains()
    // or find() to tell them apart.
    QHash<QString, bool> m_pairedCache;

    // Every device a scan reported, by id: what a connection is made from.
    QHash<QString, QBluetoothDeviceInfo> m_seen;
    // Every wait belongs to a link (or a service slot of one): ending the link ends the wait.
    QHash<QString, ble::Link *> m_links;
};

} // namespace scrivio
