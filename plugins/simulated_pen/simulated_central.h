#pragma once

#include "scenario.h"
#include "scrivio/platform/ble_central.h"

#include <QObject>
#include <QTimer>

namespace scrivio::simulated_pen {

// A Bluetooth LE central with a virtual adapter and one virtual pen that plays a scenario:
// it advertises, answers connection attempts, serves the pen's service, sends frames of
// text as notifications and answers writes as the scenario says.
class SimulatedCentral : public QObject, public platform::BleCentral {
    Q_OBJECT
public:
    explicit SimulatedCentral(Scenario scenario);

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

signals:
    void subscribedChanged();

protected:
    void queueAvailabilityReport() override;

private:
    QCoro::Task<> play();
    void advertisePen();
    void sendNotification(const QByteArray &value);
    void setConnected(bool connected, const QString &error);
    bool isPen(const QString &deviceId) const;

    Scenario m_scenario;
    platform::BleAvailability m_adapter = platform::BleAvailability::On;
    QString m_penId;
    QString m_penName;
    bool m_advertising = false;
    QString m_answer = QStringLiteral("accept");
    QString m_writes = QStringLiteral("ok");
    bool m_connected = false;
    bool m_subscribed = false;
    bool m_scanning = false;
    QStringList m_scanFilter;
    QTimer m_advertisement;
    std::chrono::milliseconds m_commandTimeout{15000};
};

} // namespace scrivio::simulated_pen
