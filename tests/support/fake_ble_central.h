#pragma once

#include "call_gate.h"
#include "scrivio/platform/ble_central.h"

#include <QHash>
#include <QTimer>

#include <memory>

namespace scrivio::test {

// A Bluetooth client the test plays the pen with: it reports what the test says, records
// what it was asked to do, and lets the test fire events.
class FakeBleCentral : public platform::BleCentral {
public:
    // The calls that are waited for. A held kind of call waits, from its start, until the
    // test releases it; it then answers with what the fake holds at that moment.
    enum class Call { Availability, ConnectionState, Discover, Write };

    struct Write {
        QString deviceId;
        QString serviceUuid;
        QString characteristicUuid;
        QByteArray value;
    };
    struct NotificationSwitch {
        QString deviceId;
        QString serviceUuid;
        QString characteristicUuid;
        platform::BleNotificationMode mode;
    };

    // What the client answers.
    platform::BleAvailability adapter = platform::BleAvailability::On;
    QHash<QString, platform::BleConnectionState> deviceStates; // absent: disconnected
    platform::BleResult<QList<platform::BleService>> services =
        platform::BleResult<QList<platform::BleService>>::success({penService()});
    int failWriteNumber = -1; // the write (counted from 0) that fails

    // What it was asked.
    QList<platform::BleScanFilter> scansStarted;
    int scansStopped = 0;
    QStringList connects;
    QStringList disconnects;
    QList<NotificationSwitch> notificationSwitches;
    QList<Write> writes;
    std::chrono::milliseconds commandTimeout{0};

    // The handlers the client was given, for the test to look at or wrap.
    platform::HandlerSlot<AvailabilityHandler> &availabilityHandler = m_availabilityHandler;
    platform::HandlerSlot<ScanResultHandler> &scanResultHandler = m_scanResultHandler;
    platform::HandlerSlot<ConnectionHandler> &connectionHandler = m_connectionHandler;
    platform::HandlerSlot<ValueHandler> &valueHandler = m_valueHandler;

    FakeBleCentral() = default;
    FakeBleCentral(const FakeBleCentral &) = delete;
    FakeBleCentral &operator=(const FakeBleCentral &) = delete;
    ~FakeBleCentral() override
    {
        for (auto &gate : m_gates)
            gate.open();
    }

    void hold(Call call) { gate(call).hold(); }
    // Lets every waiting call of that kind go on now, in the order they came, and stops holding.
    void release(Call call) { gate(call).open(); }
    int waiting(Call call) { return gate(call).waiting(); }

    static platform::BleService penService()
    {
        return {QStringLiteral("0000fff7-0000-1000-8000-00805f9b34fb"),
                {{QStringLiteral("00002a37-0000-1000-8000-00805f9b34fb")}}};
    }

    // How many of the reports made on registering a handler have been delivered.
    int registrationReportsDelivered() const { return *m_reportsDelivered; }
    void setCommandTimeout(std::chrono::milliseconds timeout) override { commandTimeout = timeout; }

    QCoro::Task<platform::BleResult<platform::BleAvailability>> availability() override
    {
        co_await gate(Call::Availability).pass();
        co_return platform::BleResult<platform::BleAvailability>::success(adapter);
    }
    void startScan(const platform::BleScanFilter &filter) override { scansStarted.append(filter); }
    void stopScan() override { ++scansStopped; }

    QCoro::Task<platform::BleResult<platform::BleConnectionState>> connectionState(const QString &deviceId) override
    {
        co_await gate(Call::ConnectionState).pass();
        co_return platform::BleResult<platform::BleConnectionState>::success(
            deviceStates.value(deviceId, platform::BleConnectionState::Disconnected));
    }
    void connect(const QString &deviceId) override { connects.append(deviceId); }
    void disconnect(const QString &deviceId) override { disconnects.append(deviceId); }

    QCoro::Task<platform::BleResult<QList<platform::BleService>>> discoverServices(const QString &) override
    {
        co_await gate(Call::Discover).pass();
        co_return services;
    }
    void setNotification(const QString &deviceId, const QString &serviceUuid, const QString &characteristicUuid,
                         platform::BleNotificationMode mode) override
    {
        notificationSwitches.append({deviceId, serviceUuid, characteristicUuid, mode});
    }
    QCoro::Task<platform::BleResult<>> write(const QString &deviceId, const QString &serviceUuid,
                                             const QString &characteristicUuid, const QByteArray &value) override
    {
        const bool fails = writes.size() == failWriteNumber;
        writes.append({deviceId, serviceUuid, characteristicUuid, value});
        co_await gate(Call::Write).pass();
        co_return fails ? platform::BleResult<>::failure(QStringLiteral("write rejected"))
                        : platform::BleResult<>::success();
    }

    // Events as the stack would deliver them.
    void reportAvailability(platform::BleAvailability state)
    {
        adapter = state;
        m_availabilityHandler(state);
    }
    void advertise(const QString &deviceId, const QString &name, bool paired = false)
    {
        m_scanResultHandler({deviceId, name, paired});
    }
    void reportConnection(const QString &deviceId, bool connected)
    {
        m_connectionHandler(deviceId, connected, QString());
    }
    void notify(const QString &deviceId, const QByteArray &value,
                const QString &characteristic = QStringLiteral("00002a37-0000-1000-8000-00805f9b34fb"))
    {
        m_valueHandler(deviceId, characteristic, value);
    }

protected:
    // Reports to the handler just set, even if it is replaced before the report comes.
    void queueAvailabilityReport() override
    {
        QTimer::singleShot(0, [handler = m_availabilityHandler, state = adapter, delivered = m_reportsDelivered] {
            handler(state);
            ++*delivered;
        });
    }

private:
    CallGate &gate(Call call) { return m_gates[int(call)]; }

    CallGate m_gates[4];                                                // the fake opens every gate when it goes
    std::shared_ptr<int> m_reportsDelivered = std::make_shared<int>(0); // shared: a report may come after the fake
};

} // namespace scrivio::test
