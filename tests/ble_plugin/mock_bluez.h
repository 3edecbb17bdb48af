#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// Drives python-dbusmock's bluez5 template on the private system bus the test runs on: adds
// adapters and devices, gives a pen its GATT services, and plays the pen's side of the link.
class MockBluez {
public:
    static inline const QString kPenService = QStringLiteral("0000fff7-0000-1000-8000-00805f9b34fb");
    static inline const QString kPenCharacteristic = QStringLiteral("00002a37-0000-1000-8000-00805f9b34fb");
    static inline const QString kInfoService = QStringLiteral("0000180a-0000-1000-8000-00805f9b34fb");
    static inline const QString kInfoCharacteristic = QStringLiteral("00002a29-0000-1000-8000-00805f9b34fb");

    // The pen's characteristic refuses this value with a D-Bus error...
    static constexpr char kRefusedValue = char(0xEE);
    // ...and on this one the mock stops itself before answering (see waitUntilStalled).
    static constexpr char kStallingValue = char(0xDD);

    MockBluez();

    // Back to the bare template: no adapter, no device. Lets a stalled mock run again first.
    void reset();

    void addAdapter();
    void removeAdapter();
    void setPowered(bool powered);

    // A pen with two GATT services: the pen's own, then device information (handle order;
    // by UUID the device information service comes first). Returns the device's object path.
    QString addPen(const QString &address, const QString &name, bool advertisesPenService = true);
    // A device advertising something else.
    QString addDevice(const QString &address, const QString &name, const QStringList &uuids);
    void advertisePenService(const QString &device);
    void setRssi(const QString &device, qint16 rssi);
    void setPaired(const QString &device);

    void loseLink(const QString &device);
    void notify(const QString &device, const QByteArray &value);
    bool notifying(const QString &device);
    // The arguments of every call of method on the object at path, oldest first.
    QList<QVariantList> callsOf(const QString &path, const QString &method);

    // The next call of these makes the mock stop itself (SIGSTOP) before it answers: a device
    // that does not answer. Stall only the last call the stack makes before it waits; a blocking
    // call to the stopped mock would block the test too.
    void stallReading(const QString &characteristicPath);
    void stallStartNotify(const QString &device);
    void stallDisconnect(const QString &device);
    // Waits until the mock has stopped itself; resume() then lets it answer.
    bool waitUntilStalled();
    void resume();

    // Connect fails with a D-Bus error, as BlueZ's does when the device does not answer.
    void refuseConnect(const QString &device);
    // The device stops listing its device information service while the stack reads that
    // service's characteristic during discovery, as after a Service Changed indication.
    void dropInfoServiceWhenRead(const QString &device);

    static QString characteristicPath(const QString &device);
    static QString penServicePath(const QString &device);

private:
    QVariant call(const QString &path, const QString &interface, const QString &method, const QVariantList &args = {});
    void updateProperties(const QString &path, const QString &interface, const QVariantMap &properties);
    void addMethod(const QString &path, const QString &interface, const QString &method, const QString &in,
                   const QString &out, const QString &code);
    void stallOnce(const QString &path, const QString &interface, const QString &method, const QString &in,
                   const QString &out, const QString &code);

    qint64 m_pid = 0;
};
