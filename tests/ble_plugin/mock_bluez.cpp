/*
 * Turns scripted Bluetooth events into blocking D-Bus calls on the mock process that owns
 * org.bluez. Setup calls create objects and give them methods written as Python snippets; later
 * calls change properties, which the stack under test sees as if a device had acted. A failed call
 * fails the running test and yields an empty value, so callers carry on with defaults. Stalling
 * has a fixed order: a snippet stops the mock process, waitUntilStalled records its process id,
 * and resume needs that id to wake it.
 */
#include "mock_bluez.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QFile>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

const auto kBluez = u"org.bluez"_s;
const auto kMock = u"org.freedesktop.DBus.Mock"_s;
const auto kBluezMock = u"org.bluez.Mock"_s;
const auto kAdapter = u"org.bluez.Adapter1"_s;
const auto kDevice = u"org.bluez.Device1"_s;
const auto kService = u"org.bluez.GattService1"_s;
const auto kCharacteristic = u"org.bluez.GattCharacteristic1"_s;
const auto kDescriptor = u"org.bluez.GattDescriptor1"_s;
const auto kAdapterPath = u"/org/bluez/hci0"_s;

// A method of a mock object: name, in and out signatures, Python code run on each call.
struct MockMethod {
    QString name;
    QString in;
    QString out;
    QString code;
};

// Field order sets the wire signature (ssss), which AddObject expects as name, in, out, code. It
// must stay the same as in the reading operator.
QDBusArgument &operator<<(QDBusArgument &argument, const MockMethod &method)
{
    argument.beginStructure();
    argument << method.name << method.in << method.out << method.code;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, MockMethod &method)
{
    argument.beginStructure();
    argument >> method.name >> method.in >> method.out >> method.code;
    argument.endStructure();
    return argument;
}

// BlueZ answers Connect once the link is up and then resolves the services; Qt waits for
// ServicesResolved. The template's own Connect only flips its private flag.
const auto kConnect = uR"(
if self.props['org.bluez.Device1']['Connected']:
    raise dbus.exceptions.DBusException('Already Connected', name='org.bluez.Error.AlreadyConnected')
self.UpdateProperties('org.bluez.Device1', {'Connected': dbus.Boolean(True), 'ServicesResolved': dbus.Boolean(True)})
)"_s;

// Raising gives the caller an error reply and leaves the properties alone. On success both flags
// fall in one update, so no client sees a dropped link with services still resolved.
const auto kDisconnect = uR"(
if not self.props['org.bluez.Device1']['Connected']:
    raise dbus.exceptions.DBusException('Not Connected', name='org.bluez.Error.NotConnected')
self.UpdateProperties('org.bluez.Device1', {'Connected': dbus.Boolean(False), 'ServicesResolved': dbus.Boolean(False)})
)"_s;

// The mock returns what the snippet assigns to ret. The property is looked up when the call runs,
// so a read after notify or WriteValue gives the newest bytes.
QString readValue(const QString &interface)
{
    return u"ret = self.props['%1']['Value']"_s.arg(interface);
}

// The two literals must match kRefusedValue and kStallingValue in the header, and they match only
// a value of exactly that one byte. A refusal raises before the value is stored. After a stall the
// snippet goes on from the kill line, stores the value and answers with success, only late.
// Storing straight into props sends no change signal, so a write does not look like a
// notification.
const auto kWriteValue = uR"(
value = bytes(args[0])
if value == b'\xee':
    raise dbus.exceptions.DBusException('Write refused', name='org.bluez.Error.NotPermitted')
if value == b'\xdd':
    import os, signal
    os.kill(os.getpid(), signal.SIGSTOP)
self.props['org.bluez.GattCharacteristic1']['Value'] = args[0]
)"_s;

QString setNotifying(bool on)
{
    return u"self.UpdateProperties('org.bluez.GattCharacteristic1', {'Notifying': dbus.Boolean(%1)})"_s.arg(
        on ? u"True"_s : u"False"_s);
}

// Gives the string the D-Bus type o; a plain QString would be sent as s.
QDBusObjectPath objectPath(const QString &path)
{
    return QDBusObjectPath(path);
}

} // namespace

// The macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(MockMethod)

MockBluez::MockBluez()
{
    // QtDBus can marshal a custom type only once it is registered, so this has to happen before
    // the first addPen. The list needs its own registration because addPen sends methods as an
    // array.
    qDBusRegisterMetaType<MockMethod>();
    qDBusRegisterMetaType<QList<MockMethod>>();
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
}

QVariant MockBluez::call(const QString &path, const QString &interface, const QString &method, const QVariantList &args)
{
    auto message = QDBusMessage::createMethodCall(kBluez, path, interface, method);
    message.setArguments(args);
    // QDBus::Block waits without running the event loop, so handlers on this thread do not run in
    // the middle of a call. A mock that stays silent for 10 s ends in an error reply and takes the
    // branch below.
    const QDBusMessage reply = QDBusConnection::systemBus().call(message, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // qFail marks the test as failed but does not leave the calling function. The reported
        // position is this line for whichever call went wrong, so the text names the method and
        // path.
        const QByteArray what = (method + u" on "_s + path + u": "_s + reply.errorMessage()).toUtf8();
        QTest::qFail(what.constData(), __FILE__, __LINE__);
        return {};
    }
    // A method without an out signature has no arguments in its reply; value(0) then gives an
    // invalid QVariant instead of reading past the end.
    return reply.arguments().value(0);
}

// The mock announces the new values in a PropertiesChanged signal, which is how the stack learns
// of them.
void MockBluez::updateProperties(const QString &path, const QString &interface, const QVariantMap &properties)
{
    call(path, kMock, u"UpdateProperties"_s, {interface, properties});
}

// Adding a name that the interface already has replaces the old code; addPen, stallOnce and
// refuseConnect rely on that.
void MockBluez::addMethod(const QString &path, const QString &interface, const QString &method, const QString &in,
                          const QString &out, const QString &code)
{
    call(path, kMock, u"AddMethod"_s, {interface, method, in, out, code});
}

void MockBluez::reset()
{
    // A stopped mock could not answer Reset, and the call would run into its timeout.
    resume();
    call(u"/"_s, kMock, u"Reset"_s);
}

void MockBluez::addAdapter()
{
    call(u"/"_s, kBluezMock, u"AddAdapter"_s, {u"hci0"_s, u"Scrivio test host"_s});
}

void MockBluez::removeAdapter()
{
    call(u"/"_s, kBluezMock, u"RemoveAdapterWithDevices"_s, {u"hci0"_s});
}

void MockBluez::setPowered(bool powered)
{
    // Set takes a variant as its third argument. Without the QDBusVariant wrapper the bool would
    // go out as plain b and the signature would not match.
    call(kAdapterPath, u"org.freedesktop.DBus.Properties"_s, u"Set"_s,
         {kAdapter, u"Powered"_s, QVariant::fromValue(QDBusVariant(powered))});
}

QString MockBluez::addDevice(const QString &address, const QString &name, const QStringList &uuids)
{
    // The reply is the object path that the other methods take as device. It is empty if the call
    // failed.
    const QString device = call(u"/"_s, kBluezMock, u"AddDevice"_s, {u"hci0"_s, address, name}).toString();
    if (!uuids.isEmpty())
        updateProperties(device, kDevice, {{u"UUIDs"_s, uuids}});
    return device;
}

// The suffix is the handle in hexadecimal: handle 0x10 gives service0010, and the characteristic
// below with handle 0x11 gives char0011. addPen has to use the same numbers.
QString MockBluez::penServicePath(const QString &device)
{
    return device + u"/service0010"_s;
}

QString MockBluez::characteristicPath(const QString &device)
{
    return penServicePath(device) + u"/char0011"_s;
}

QString MockBluez::addPen(const QString &address, const QString &name, bool advertisesPenService)
{
    // The pen is built over several calls, yet code served by this thread's event loop cannot meet
    // it half finished, since none of these calls runs that loop.
    const QString device = addDevice(address, name, {});
    if (advertisesPenService)
        advertisePenService(device);
    addMethod(device, kDevice, u"Connect"_s, {}, {}, kConnect);
    addMethod(device, kDevice, u"Disconnect"_s, {}, {}, kDisconnect);

    const QString pen = penServicePath(device);
    const QString characteristic = characteristicPath(device);
    const QString configuration = characteristic + u"/desc0013"_s;
    const QString info = device + u"/service0020"_s;
    const QString manufacturer = info + u"/char0021"_s;
    const auto addObject = [this](const QString &path, const QString &interface, const QVariantMap &properties,
                                  const QList<MockMethod> &methods) {
        call(u"/"_s, kMock, u"AddObject"_s, {path, interface, properties, QVariant::fromValue(methods)});
    };
    // Values need exact D-Bus types: quint16 goes out as q where an int would be i, and the typed
    // empty list still carries the signature ao.
    const auto service = [&](const QString &uuid, quint16 handle) {
        return QVariantMap{{u"UUID"_s, uuid},
                           {u"Primary"_s, true},
                           {u"Device"_s, QVariant::fromValue(objectPath(device))},
                           {u"Includes"_s, QVariant::fromValue(QList<QDBusObjectPath>{})},
                           {u"Handle"_s, QVariant::fromValue(handle)}};
    };
    const MockMethod readCharacteristic{u"ReadValue"_s, u"a{sv}"_s, u"ay"_s, readValue(kCharacteristic)};

    addObject(pen, kService, service(kPenService, 0x10), {});
    // Notifying starts false and is changed by StartNotify and StopNotify, which is what
    // notifying() reads back.
    addObject(characteristic, kCharacteristic,
              {{u"UUID"_s, kPenCharacteristic},
               {u"Service"_s, QVariant::fromValue(objectPath(pen))},
               {u"Value"_s, QByteArray()},
               {u"Notifying"_s, false},
               {u"Flags"_s, QStringList{u"read"_s, u"write"_s, u"notify"_s}},
               {u"Handle"_s, QVariant::fromValue(quint16(0x11))},
               {u"MTU"_s, QVariant::fromValue(quint16(23))}},
              {readCharacteristic,
               {u"WriteValue"_s, u"aya{sv}"_s, {}, kWriteValue},
               {u"StartNotify"_s, {}, {}, setNotifying(true)},
               {u"StopNotify"_s, {}, {}, setNotifying(false)}});
    // This is the client characteristic configuration descriptor; two zero bytes mean
    // notifications are off. Writing it just stores the bytes and leaves Notifying alone.
    addObject(configuration, kDescriptor,
              {{u"UUID"_s, u"00002902-0000-1000-8000-00805f9b34fb"_s},
               {u"Characteristic"_s, QVariant::fromValue(objectPath(characteristic))},
               {u"Value"_s, QByteArray(2, 0)},
               {u"Flags"_s, QStringList{u"read"_s, u"write"_s}},
               {u"Handle"_s, QVariant::fromValue(quint16(0x13))}},
              {{u"ReadValue"_s, u"a{sv}"_s, u"ay"_s, readValue(kDescriptor)},
               {u"WriteValue"_s, u"aya{sv}"_s, {}, u"self.props['%1']['Value'] = args[0]"_s.arg(kDescriptor)}});
    addObject(info, kService, service(kInfoService, 0x20), {});
    addObject(manufacturer, kCharacteristic,
              {{u"UUID"_s, kInfoCharacteristic},
               {u"Service"_s, QVariant::fromValue(objectPath(info))},
               {u"Value"_s, QByteArray("Scrivio")},
               {u"Notifying"_s, false},
               {u"Flags"_s, QStringList{u"read"_s}},
               {u"Handle"_s, QVariant::fromValue(quint16(0x21))},
               {u"MTU"_s, QVariant::fromValue(quint16(23))}},
              {readCharacteristic});
    return device;
}

// Replaces the whole UUIDs list, so services the device listed before are gone from it.
void MockBluez::advertisePenService(const QString &device)
{
    // BlueZ sends services learnt from a later advertisement together with its signal strength.
    updateProperties(device, kDevice,
                     {{u"UUIDs"_s, QStringList{kPenService}}, {u"RSSI"_s, QVariant::fromValue(qint16(-52))}});
}

void MockBluez::setRssi(const QString &device, qint16 rssi)
{
    updateProperties(device, kDevice, {{u"RSSI"_s, QVariant::fromValue(rssi)}});
}

void MockBluez::setPaired(const QString &device)
{
    updateProperties(device, kDevice, {{u"Paired"_s, true}});
}

// Goes past the Disconnect method, as when a device moves out of range. With Connected false
// again, the Connect snippet accepts a new attempt.
void MockBluez::loseLink(const QString &device)
{
    updateProperties(device, kDevice, {{u"Connected"_s, false}, {u"ServicesResolved"_s, false}});
}

// BlueZ delivers a notification as a change of Value. The signal goes out whether or not Notifying
// is set, so tests wait for notifying() first.
void MockBluez::notify(const QString &device, const QByteArray &value)
{
    updateProperties(characteristicPath(device), kCharacteristic, {{u"Value"_s, value}});
}

bool MockBluez::notifying(const QString &device)
{
    return call(characteristicPath(device), u"org.freedesktop.DBus.Properties"_s, u"Get"_s,
                {kCharacteristic, u"Notifying"_s})
        .value<QDBusVariant>()
        .variant()
        .toBool();
}

// The reply type is not registered with QtDBus, so it is taken apart by hand, and the reads must
// follow the signature exactly. Arguments may still be wrapped in variants when they are returned.
QList<QVariantList> MockBluez::callsOf(const QString &path, const QString &method)
{
    // a(tav): (time stamp, arguments) per call
    const auto calls = call(path, kMock, u"GetMethodCalls"_s, {method}).value<QDBusArgument>();
    QList<QVariantList> result;
    calls.beginArray();
    while (!calls.atEnd()) {
        quint64 stamp = 0;
        QVariantList arguments;
        calls.beginStructure();
        calls >> stamp >> arguments;
        calls.endStructure();
        result.append(arguments);
    }
    calls.endArray();
    return result;
}

// The flag lives on the mock object under the method's name, so stalls of ReadValue and
// StartNotify on one characteristic are independent. It is set before the stop and outlasts a new
// AddMethod: stalling the same method twice needs a fresh object.
void MockBluez::stallOnce(const QString &path, const QString &interface, const QString &method, const QString &in,
                          const QString &out, const QString &code)
{
    // The first call stops the mock; once it runs again, that call and all later ones do their work.
    const QString stop = u"if not self.__dict__.get('stalled_%1'):\n"
                         u"    self.stalled_%1 = True\n"
                         u"    import os, signal\n"
                         u"    os.kill(os.getpid(), signal.SIGSTOP)\n"_s.arg(method);
    addMethod(path, interface, method, in, out, stop + code);
}

void MockBluez::stallReading(const QString &characteristicPath)
{
    stallOnce(characteristicPath, kCharacteristic, u"ReadValue"_s, u"a{sv}"_s, u"ay"_s, readValue(kCharacteristic));
}

void MockBluez::stallStartNotify(const QString &device)
{
    stallOnce(characteristicPath(device), kCharacteristic, u"StartNotify"_s, {}, {}, setNotifying(true));
}

// Once resumed, the normal snippet runs, so the link goes down late rather than not at all.
void MockBluez::stallDisconnect(const QString &device)
{
    stallOnce(device, kDevice, u"Disconnect"_s, {}, {}, kDisconnect);
}

void MockBluez::refuseConnect(const QString &device)
{
    addMethod(device, kDevice, u"Connect"_s, {}, {},
              u"raise dbus.exceptions.DBusException('Page timeout', name='org.bluez.Error.Failed')"_s);
}

// The list shrinks before the value is returned, so the change signal leaves the mock ahead of the
// read's answer. The read itself succeeds.
void MockBluez::dropInfoServiceWhenRead(const QString &device)
{
    const QString drop =
        u"get_object('%1').UpdateProperties('%2', {'UUIDs': dbus.Array(['%3'], signature='s')})\n"_s.arg(
            device, kDevice, kPenService);
    addMethod(device + u"/service0020/char0021"_s, kCharacteristic, u"ReadValue"_s, u"a{sv}"_s, u"ay"_s,
              drop + readValue(kCharacteristic));
}

bool MockBluez::waitUntilStalled()
{
    // The bus daemon answers this, not the mock, so it works while the mock is stopped. The id is
    // kept even if the wait below times out, so resume can still wake the process.
    m_pid = QDBusConnection::systemBus().interface()->servicePid(kBluez).value();
    if (m_pid <= 0)
        return false;
    // Field 3 of /proc/<pid>/stat is the state; 'T' is stopped.
    return QTest::qWaitFor(
        [this] {
            QFile stat(u"/proc/%1/stat"_s.arg(m_pid));
            if (!stat.open(QIODevice::ReadOnly))
                return false;
            const QByteArray text = stat.readAll();
            // The process name stands in parentheses and may itself hold spaces or brackets, so
            // the search runs from the end. In "4711 (python3) T 1" the last bracket is at 13 and
            // the state at 15.
            const qsizetype end = text.lastIndexOf(')');
            return end > 0 && text.mid(end + 2, 1) == "T";
        },
        5000);
}

void MockBluez::resume()
{
    // The guard matters: kill with pid 0 would signal the test's whole process group. Clearing the
    // id afterwards makes a second resume do nothing.
    if (m_pid > 0)
        ::kill(pid_t(m_pid), SIGCONT);
    m_pid = 0;
}
