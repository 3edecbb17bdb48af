// The Bluetooth LE plug-in against BlueZ's D-Bus API as python-dbusmock plays it; run through
// run_with_bluez_mock.py, which provides the private system bus and the mock.
#include "ble_plugin.h"
#include "fakes.h"
#include "mock_bluez.h"
#include "registry_scope.h"
#include "scrivio/platform/ble_central.h"
#include "scrivio/plugin_registrar.h"
#include "scrivio/service_registry.h"
#include "services/qt_preference_store.h"
#include "utils/ble/trusted_pen.h"
#include "utils/ble/windows_ble2.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace scrivio::platform;

namespace {

// The deviceId the plug-in reports is compared with these very strings, so they must be spelled as
// it spells them: upper-case hex with colons.
const auto kPen = u"AA:BB:CC:DD:EE:01"_s;
const auto kSecondPen = u"AA:BB:CC:DD:EE:02"_s;
const auto kPenName = u"Scrivio Pen"_s;
const QString kPenService = MockBluez::kPenService;
const QString kPenCharacteristic = MockBluez::kPenCharacteristic;

// One call of the connection handler. error is kept even where a test expects success, so that a
// failed check can print it.
struct Connection {
    QString deviceId;
    bool connected = false;
    QString error;
};

struct Value {
    QString deviceId;
    QString characteristic;
    QByteArray bytes;
};

// The result of a task, serving the event loop until it arrives.
template<class T>
T settle(QCoro::Task<T> &&task)
{
    // Empty until the task answers, which tells "no answer yet" apart from a failed answer and
    // spares T a default constructor.
    std::optional<T> result;
    // Declared after result and so destroyed before it: once settle() has given up, a late answer
    // finds no context and cannot write to the dead local.
    QObject context;
    QCoro::connect(std::move(task), &context, [&result](T value) { result = std::move(value); });
    // T needs a static failure(QString), as a timeout here comes back as an ordinary failed
    // result. The 10 s exceed the 150 ms and 5 s command timeouts the tests set, so the plug-in's
    // own timeout is seen first.
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 10000))
        return T::failure(u"test: no answer within 10 s"_s);
    return std::move(*result);
}

// One line for each service, "uuid: characteristic, characteristic", in the order given, so
// comparing two lists also compares discovery order. A service without characteristics gives
// "uuid: ".
QStringList describe(const QList<BleService> &services)
{
    QStringList lines;
    for (const BleService &service : services) {
        QStringList characteristics;
        for (const BleCharacteristic &characteristic : service.characteristics)
            characteristics.append(characteristic.uuid);
        lines.append(service.uuid + u": "_s + characteristics.join(u", "_s));
    }
    return lines;
}

// Takes off one layer of QDBusVariant, in which D-Bus values of variant type arrive; any other
// value passes unchanged. Nested containers have to be unwrapped value by value.
QVariant unwrap(const QVariant &value)
{
    return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
}

// The plug-in's warnings: the only outcome a notification switch has.
class BleWarnings {
public:
    // Only one instance may be alive at a time: Qt's message handler is a plain function and finds
    // its object through the single static pointer.
    BleWarnings()
        : m_previous(qInstallMessageHandler(&BleWarnings::handle))
    {
        s_current = this;
    }
    ~BleWarnings()
    {
        // Cleared before the old handler is put back, so a message arriving in between is dropped
        // and does not reach an object being destroyed.
        s_current = nullptr;
        qInstallMessageHandler(m_previous);
    }

    QStringList messages;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (!s_current)
            return;
        // Both type and category must match, so warnings of Qt or of other parts of the app do not
        // count as an outcome. qstrcmp also accepts a null category.
        if (type == QtWarningMsg && qstrcmp(context.category, "scrivio.ble") == 0)
            s_current->messages.append(message);
        // Everything is passed on, recorded or not, so the test log still shows it.
        if (s_current->m_previous)
            s_current->m_previous(type, context, message);
    }

    static inline BleWarnings *s_current = nullptr;
    QtMessageHandler m_previous;
};

} // namespace

// Each test gets a new central from init(). Its handlers only append to the lists below; tests act
// on the mock or the central, then wait with QTRY_ macros, which serve the event loop, until the
// lists show the outcome.
class TestBlePlugin : public QObject {
    Q_OBJECT
private:
    MockBluez m_mock;
    // The registry it comes from is local to init(), so this reference is what the tests hold the
    // central by; cleanup() drops it.
    std::shared_ptr<BleCentral> m_central;
    // The pen as the mock knows it, by D-Bus object path, where the central knows it as kPen. Set
    // by connectPen() only; tests that add their own pen keep the path in a local.
    QString m_penPath;
    // What the handlers reported, oldest first. Tests with a second phase clear the list they
    // count on, so that sizes start from zero again.
    QList<BleAvailability> m_availability;
    QList<BleScanRecord> m_scans;
    QList<Connection> m_connections;
    QList<Value> m_values;

    // Not part of init(), because setting the handler itself brings a report of the present state,
    // which would stand first in every list. Calling it again replaces the handler and brings that
    // report anew.
    void recordAvailability()
    {
        m_central->setAvailabilityHandler([this](BleAvailability state) { m_availability.append(state); });
    }

    void scanForPens() { m_central->startScan(BleScanFilter{{kPenService}}); }

    // Asks for one sighting at least. A device is reported again whenever it is seen again, so a
    // fixed number of records would be fragile here.
    bool sawDevice(const QString &deviceId) const
    {
        return std::any_of(m_scans.begin(), m_scans.end(),
                           [&](const BleScanRecord &record) { return record.deviceId == deviceId; });
    }

    // A failed query becomes Connecting, a state no test expects, so it fails a comparison with
    // Connected or Disconnected and cannot pass for either.
    BleConnectionState stateOf(const QString &deviceId)
    {
        return settle(m_central->connectionState(deviceId)).value.value_or(BleConnectionState::Connecting);
    }

    // An adapter, a pen, a scan that finds it and a connection to it.
    void connectPen()
    {
        m_mock.addAdapter();
        m_penPath = m_mock.addPen(kPen, kPenName);
        scanForPens();
        // The scan has to find the pen first: connecting to a device no scan has found fails, as
        // failedConnectionsAreReported() shows.
        QTRY_VERIFY(sawDevice(kPen));
        m_central->stopScan();
        m_central->connect(kPen);
        // Checked before the event loop runs again: the result must come later, not while the
        // caller is still inside connect().
        QVERIFY2(m_connections.isEmpty(), "reported from inside connect");
        QTRY_COMPARE(m_connections.size(), 1);
        QCOMPARE(m_connections[0].deviceId, kPen);
        QVERIFY2(m_connections[0].connected, qPrintable(m_connections[0].error));
        // Tests that go on from here count only what happens after the connection, so the next
        // report is again number 0.
        m_connections.clear();
    }

    // Needed once on every new connection before a write or a notification switch, which look up
    // their characteristic among the discovered services.
    void discoverPen()
    {
        const auto services = settle(m_central->discoverServices(kPen));
        QVERIFY2(services.ok(), qPrintable(services.error));
    }

    // The present link works: the pen's service is found and its notifications reach the app.
    void receiveFromPen()
    {
        discoverPen();
        m_central->setNotification(kPen, kPenService, kPenCharacteristic, BleNotificationMode::Notification);
        // Switching notifications on returns no result, so the mock is asked instead. A value sent
        // before it is notifying might not be delivered.
        QTRY_VERIFY(m_mock.notifying(m_penPath));
        // Counted from the present size, so the helper also works in a test that has received
        // values before.
        const qsizetype received = m_values.size();
        m_mock.notify(m_penPath, QByteArray("\x05", 1));
        QTRY_COMPARE(m_values.size(), received + 1);
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips every test function, so a run without the private bus
        // ends as skipped and not as a row of failures.
        if (!qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS"))
            QSKIP("needs the mock BlueZ: run through run_with_bluez_mock.py (ctest does)");
    }

    // Runs before every test function and again for every data row, so no row inherits state from
    // the one before.
    void init()
    {
        // Before the plug-in is created, so that it starts with no adapter; each test adds its own
        // when it needs one.
        m_mock.reset();
        scrivio::ServiceRegistry registry;
        scrivio::PluginRegistrar registrar(QString::fromLatin1(SCRIVIO_BLE_PLUGIN_NAME), registry);
        BluetoothLeWindowsRegisterWithRegistrar(registrar.handle());
        m_central = registry.get<BleCentral>();
        QVERIFY(m_central);
        // The handlers write to this object's lists, which is why cleanup() destroys the central
        // before it clears them.
        m_central->setScanResultHandler([this](const BleScanRecord &record) { m_scans.append(record); });
        m_central->setConnectionHandler([this](const QString &deviceId, bool connected, const QString &error) {
            m_connections.append({deviceId, connected, error});
        });
        m_central->setValueHandler(
            [this](const QString &deviceId, const QString &characteristic, const QByteArray &bytes) {
                m_values.append({deviceId, characteristic, bytes});
            });
    }

    // Also runs when a test has failed half-way, so it has to cope with a stopped mock, a running
    // scan or an open link.
    void cleanup()
    {
        m_central.reset();
        // Objects released with deleteLater() would otherwise wait for an event loop that may not
        // run before the next init(). They go now, while the mock of this test is still in place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A test that failed between a stall and its own resume() leaves the mock stopped.
        m_mock.resume();
        m_penPath.clear();
        m_availability.clear();
        m_scans.clear();
        m_connections.clear();
        m_values.clear();
    }

    void availabilityFollowsTheAdapter()
    {
        // Each change below waits for its report before the next one is made. Off and on in quick
        // succession could otherwise merge into one report or none.
        recordAvailability();
        QVERIFY2(m_availability.isEmpty(), "reported from inside setAvailabilityHandler");
        QTRY_COMPARE(m_availability, QList{BleAvailability::Unsupported});

        // An adapter plugged in later is found: the local device made without one is renewed.
        m_mock.addAdapter();
        QTRY_COMPARE(m_availability.size(), 2);
        m_mock.setPowered(false);
        QTRY_COMPARE(m_availability.size(), 3);
        // Asking directly must agree with what the handler was last told.
        QCOMPARE(settle(m_central->availability()).value, BleAvailability::Off);
        m_mock.setPowered(true);
        QTRY_COMPARE(m_availability.size(), 4);
        m_mock.removeAdapter();
        QTRY_COMPARE(m_availability.size(), 5);
        // The waits above checked sizes only; this checks the states and their order, and that
        // nothing was reported twice.
        QCOMPARE(m_availability,
                 (QList{BleAvailability::Unsupported, BleAvailability::On, BleAvailability::Off, BleAvailability::On,
                        BleAvailability::Unsupported}));

        // A new handler hears the present state once.
        m_availability.clear();
        recordAvailability();
        QTRY_COMPARE(m_availability, QList{BleAvailability::Unsupported});
    }

    void scanReportsDevicesAdvertisingThePenService_data()
    {
        QTest::addColumn<bool>("advertisedLate");
        QTest::addColumn<bool>("paired");
        QTest::newRow("service advertised at once") << false << false;
        // In this row the pen turns up during the scan without its service and gains it
        // afterwards, so the filter has to be applied again when a device's data changes, not only
        // when it appears.
        QTest::newRow("service advertised late") << true << false;
        QTest::newRow("paired pen") << false << true;
    }

    void scanReportsDevicesAdvertisingThePenService()
    {
        QFETCH(bool, advertisedLate);
        QFETCH(bool, paired);
        m_mock.addAdapter();
        // Its one service is not in the filter. Were it reported all the same, the count of one
        // below would fail.
        m_mock.addDevice(u"AA:BB:CC:DD:EE:99"_s, u"Headphones"_s, {u"0000110b-0000-1000-8000-00805f9b34fb"_s});
        QString pen;
        // Here the stack knows the pen before the scan starts, so it must be reported without a
        // new device appearing.
        if (!advertisedLate) {
            pen = m_mock.addPen(kPen, kPenName);
            if (paired)
                m_mock.setPaired(pen);
        }
        scanForPens();
        if (advertisedLate) {
            pen = m_mock.addPen(kPen, kPenName, false);
            m_mock.advertisePenService(pen);
        }
        QTRY_COMPARE(m_scans.size(), 1);
        QCOMPARE(m_scans[0].deviceId, kPen);
        QCOMPARE(m_scans[0].name, kPenName);
        QCOMPARE(m_scans[0].paired, paired);

        // Seen again, reported again: once per sighting.
        m_mock.setRssi(pen, -40);
        QTRY_COMPARE(m_scans.size(), 2);
        QCOMPARE(m_scans[1].deviceId, kPen);

        m_central->stopScan();
        m_mock.setRssi(pen, -45);
        // Nothing is expected to happen, so there is no condition to wait for; a fixed time gives
        // a wrong report the chance to arrive.
        QTest::qWait(200);
        QCOMPARE(m_scans.size(), 2);
    }

    void scanResumesWhenTheAdapterReturns_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::newRow("powered off and on") << false;
        QTest::newRow("removed and plugged in again") << true;
    }

    // scanForPens() is called once only. After the adapter's return the plug-in has to take up the
    // scan by itself.
    void scanResumesWhenTheAdapterReturns()
    {
        QFETCH(bool, removed);
        m_mock.addAdapter();
        recordAvailability();
        // Waiting here fixes On as the first entry, on which the full comparison at the end
        // relies.
        QTRY_COMPARE(m_availability, QList{BleAvailability::On});
        scanForPens();
        m_mock.addPen(kPen, kPenName);
        QTRY_VERIFY(sawDevice(kPen));

        if (removed) {
            m_mock.removeAdapter();
            QTRY_COMPARE(m_availability.last(), BleAvailability::Unsupported);
            m_mock.addAdapter();
            // A second pen, because sawDevice(kPen) is already true from before the interruption
            // and would prove nothing.
            m_mock.addPen(kSecondPen, kPenName);
        } else {
            m_mock.setPowered(false);
            QTRY_COMPARE(m_availability.last(), BleAvailability::Off);
            // Added while the adapter is off, so that it must stay unseen now and be found once
            // the power is back.
            m_mock.addPen(kSecondPen, kPenName);
            QTest::qWait(200);
            QVERIFY2(!sawDevice(kSecondPen), "scanning while Bluetooth is off");
            m_mock.setPowered(true);
        }
        QTRY_VERIFY(sawDevice(kSecondPen));
        // With the adapter removed the list must read On, Unsupported, On; with the power switched
        // off, On, Off, On.
        const auto gone = removed ? BleAvailability::Unsupported : BleAvailability::Off;
        QCOMPARE(m_availability, (QList{BleAvailability::On, gone, BleAvailability::On}));
    }

    void connectsAndListsServicesInDiscoveryOrder()
    {
        connectPen();
        // A failed check inside a helper returns from that helper only. Without this test the
        // function would go on with no connection and bury the first failure under others.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(stateOf(kPen), BleConnectionState::Connected);

        // The comparison depends on order: a list sorted by UUID would put the information service
        // first and fail.
        const QStringList expected{
            kPenService + u": "_s + kPenCharacteristic,
            MockBluez::kInfoService + u": "_s + MockBluez::kInfoCharacteristic,
        };
        // A second discovery on the same connection gives the same list.
        for (int round = 0; round < 2; ++round) {
            const auto services = settle(m_central->discoverServices(kPen));
            QVERIFY2(services.ok(), qPrintable(services.error));
            QCOMPARE(describe(*services.value), expected);
        }
    }

    void aServiceThatFailsIsListedWithItsError()
    {
        connectPen();
        if (QTest::currentTestFailed())
            return;
        // Armed before the discovery, since it acts when the stack reads that service's
        // characteristic.
        m_mock.dropInfoServiceWhenRead(m_penPath);
        const auto services = settle(m_central->discoverServices(kPen));
        // One broken service does not fail the discovery as a whole; its error is kept in its own
        // entry of the list.
        QVERIFY2(services.ok(), qPrintable(services.error));
        QCOMPARE(services.value->size(), 2);
        const BleService &pen = services.value->at(0);
        const BleService &info = services.value->at(1);
        QCOMPARE(pen.uuid, kPenService);
        QVERIFY2(pen.error.isEmpty(), qPrintable(pen.error));
        QCOMPARE(describe({pen}), QStringList{kPenService + u": "_s + kPenCharacteristic});
        QCOMPARE(info.uuid, MockBluez::kInfoService);
        // The failed service keeps its place and UUID but has an error and no characteristics, so
        // it cannot be taken for one that is really empty.
        QVERIFY(!info.error.isEmpty());
        QVERIFY(info.characteristics.isEmpty());

        // The pen's own service works.
        m_central->setNotification(kPen, kPenService, kPenCharacteristic, BleNotificationMode::Notification);
        QTRY_VERIFY(m_mock.notifying(m_penPath));
    }

    void notificationsDeliverTheValues()
    {
        connectPen();
        if (QTest::currentTestFailed())
            return;
        discoverPen();

        m_central->setNotification(kPen, kPenService, kPenCharacteristic, BleNotificationMode::Notification);
        QTRY_VERIFY(m_mock.notifying(m_penPath));
        // Seven bytes: the five letters and a control byte on each side. The length is given so
        // that the bytes are taken as data, not as text.
        const QByteArray scan("\x02hello\x03", 7);
        m_mock.notify(m_penPath, scan);
        QTRY_COMPARE(m_values.size(), 1);
        QCOMPARE(m_values[0].deviceId, kPen);
        QCOMPARE(m_values[0].characteristic, kPenCharacteristic);
        QCOMPARE(m_values[0].bytes, scan);

        m_central->setNotification(kPen, kPenService, kPenCharacteristic, BleNotificationMode::Disabled);
        // As with switching on, the mock is the only witness that the switch has taken effect.
        QTRY_VERIFY(!m_mock.notifying(m_penPath));
    }

    void writeReportsTheDevicesAnswer_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << QByteArray("\x01\x42", 2) << true;
        // The whole value is the one byte the mock answers with an error.
        QTest::newRow("refused") << QByteArray(1, MockBluez::kRefusedValue) << false;
    }

    void writeReportsTheDevicesAnswer()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, accepted);
        connectPen();
        if (QTest::currentTestFailed())
            return;
        discoverPen();

        const auto result = settle(m_central->write(kPen, kPenService, kPenCharacteristic, value));
        QCOMPARE(result.ok(), accepted);
        // ok() and an empty error must go together: a refused write has to say why.
        QCOMPARE(result.error.isEmpty(), accepted);

        const auto calls = m_mock.callsOf(MockBluez::characteristicPath(m_penPath), u"WriteValue"_s);
        // One call only, in the refused row too: the plug-in does not repeat a write by itself.
        QCOMPARE(calls.size(), 1);
        QCOMPARE(unwrap(calls[0].value(0)).toByteArray(), value);
        // The second argument of WriteValue is a dictionary that arrives still marshalled.
        // qdbus_cast reads it into a map, whose values are variants again, hence the second
        // unwrap().
        const auto options = qdbus_cast<QVariantMap>(unwrap(calls[0].value(1)));
        QCOMPARE(unwrap(options.value(u"type"_s)).toString(), u"request"_s); // with response
    }

    void commandsWithoutATargetFailAtOnce()
    {
        // Only the characteristic varies. The same call is made with no connection, with a
        // connection but no discovery, and after discovery with an unknown UUID.
        const auto writeTo = [this](const QString &characteristic) {
            return settle(m_central->write(kPen, kPenService, characteristic, QByteArray(1, '\x01')));
        };
        // init() has left no adapter and no device, so this is the earliest state in which the app
        // can call.
        const auto notConnected = writeTo(kPenCharacteristic);
        QVERIFY(!notConnected.ok() && !notConnected.error.isEmpty());
        const auto notListed = settle(m_central->discoverServices(kPen));
        QVERIFY(!notListed.ok() && !notListed.error.isEmpty());

        connectPen();
        if (QTest::currentTestFailed())
            return;
        const auto notDiscovered = writeTo(kPenCharacteristic);
        QVERIFY(!notDiscovered.ok() && !notDiscovered.error.isEmpty());
        discoverPen();
        const auto unknown = writeTo(u"0000aaaa-0000-1000-8000-00805f9b34fb"_s);
        QVERIFY(!unknown.ok() && !unknown.error.isEmpty());
        // All three writes must have failed inside the plug-in; none may have reached the device.
        QVERIFY(m_mock.callsOf(MockBluez::characteristicPath(m_penPath), u"WriteValue"_s).isEmpty());
    }

    void stalledCommandsTimeOut_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("write") << u"write"_s;
        QTest::newRow("service discovery") << u"discovery"_s;
        QTest::newRow("notification switch") << u"notification"_s;
        QTest::newRow("disconnect") << u"disconnect"_s;
    }

    void stalledCommandsTimeOut()
    {
        QFETCH(QString, command);
        connectPen();
        if (QTest::currentTestFailed())
            return;
        // The discovery row leaves this out, so that the stalled discovery is the first one on its
        // connection.
        if (command != u"discovery"_s)
            discoverPen();
        // Set only now: connecting and discovering above are not meant to run against so short a
        // limit.
        m_central->setCommandTimeout(150ms);
        // In place before the command is sent, as the warning is all the notification row has to
        // go by.
        BleWarnings warnings;
        QElapsedTimer clock;
        clock.start();

        QString failure;
        if (command == u"write"_s) {
            failure = settle(m_central->write(kPen, kPenService, kPenCharacteristic,
                                              QByteArray(1, MockBluez::kStallingValue)))
                          .error;
        } else if (command == u"discovery"_s) {
            // The last value read in discovery: the stack makes no blocking call after it.
            m_mock.stallReading(m_penPath + u"/service0020/char0021"_s);
            failure = settle(m_central->discoverServices(kPen)).error;
        } else if (command == u"notification"_s) {
            m_mock.stallStartNotify(m_penPath);
            m_central->setNotification(kPen, kPenService, kPenCharacteristic, BleNotificationMode::Notification);
            // setNotification() hands back nothing to await, so the timeout shows only as a logged
            // warning.
            QTRY_VERIFY(!warnings.messages.isEmpty());
            failure = warnings.messages.last();
        } else {
            m_mock.stallDisconnect(m_penPath);
            m_central->disconnect(kPen);
            // A disconnect that gets no answer still ends in a report: not connected, with the
            // timeout as its error.
            QTRY_COMPARE(m_connections.size(), 1);
            QVERIFY(!m_connections[0].connected);
            failure = m_connections[0].error;
            // The link counts as closed although the mock is still stopped and has not confirmed
            // it.
            QCOMPARE(stateOf(kPen), BleConnectionState::Disconnected);
        }
        // The message names the limit in force, here the 150 ms set above.
        QVERIFY2(failure.contains(u"timed out after 150 ms"_s), qPrintable(failure));
        QVERIFY(clock.elapsed() >= 150);
        // Shows that the command had reached the device and was waiting for an answer, and did not
        // fail earlier for some other reason.
        QVERIFY2(m_mock.waitUntilStalled(), "the mock never received the command");
        // Has to come before the connection below, which a stopped mock could not answer.
        m_mock.resume();

        // The pen is still usable.
        m_central->setCommandTimeout(5s);
        // The disconnect row has left its own report in the list, which would make the count below
        // wrong.
        m_connections.clear();
        m_central->connect(kPen);
        QTRY_COMPARE(m_connections.size(), 1);
        QVERIFY2(m_connections[0].connected, qPrintable(m_connections[0].error));
        discoverPen();
    }

    void aLateAnswerIsNotTakenForTheNextWrite()
    {
        connectPen();
        if (QTest::currentTestFailed())
            return;
        discoverPen();
        // Short for the first write only. The limit is raised again before the second, which must
        // end by the device's answer and not by time.
        m_central->setCommandTimeout(150ms);
        const auto stalled =
            settle(m_central->write(kPen, kPenService, kPenCharacteristic, QByteArray(1, MockBluez::kStallingValue)));
        QVERIFY(stalled.error.contains(u"timed out"_s));
        QVERIFY(m_mock.waitUntilStalled());

        // The stack queues the next write behind the one still waiting for its answer.
        m_central->setCommandTimeout(5s);
        // Not settled yet: a QCoro task starts when it is called, so this write is under way while
        // the mock is still stopped, and both answers follow resume().
        auto refused = m_central->write(kPen, kPenService, kPenCharacteristic, QByteArray(1, MockBluez::kRefusedValue));
        m_mock.resume();
        const auto result = settle(std::move(refused));
        // The two values are chosen to answer differently. The stalled write succeeds late, the
        // second is refused, so a mixed-up answer would show as success.
        QVERIFY2(!result.ok(), "the late success of the earlier write was taken for this one");
        QVERIFY2(!result.error.contains(u"timed out"_s), qPrintable(result.error));
        // One more write, to be accepted: had the refusal been left over for the next in line,
        // this one would fail.
        QVERIFY(settle(m_central->write(kPen, kPenService, kPenCharacteristic, QByteArray(1, '\x01'))).ok());
    }

    void aLostLinkIsReportedAndThePenReconnects()
    {
        connectPen();
        if (QTest::currentTestFailed())
            return;
        discoverPen();

        m_mock.loseLink(m_penPath);
        QTRY_COMPARE(m_connections.size(), 1);
        QCOMPARE(m_connections[0].deviceId, kPen);
        QVERIFY(!m_connections[0].connected);
        // The app did not ask for this end, so the report must carry a reason.
        QVERIFY(!m_connections[0].error.isEmpty());
        QCOMPARE(stateOf(kPen), BleConnectionState::Disconnected);
        // The services of the lost link must no longer be used as a target.
        QVERIFY(!settle(m_central->write(kPen, kPenService, kPenCharacteristic, QByteArray(1, '\x01'))).ok());

        // A new controller and new service objects: notifications reach the app again.
        m_connections.clear();
        // No new scan is needed: the device found earlier is still known.
        m_central->connect(kPen);
        QTRY_COMPARE(m_connections.size(), 1);
        QVERIFY2(m_connections[0].connected, qPrintable(m_connections[0].error));
        receiveFromPen();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(settle(m_central->write(kPen, kPenService, kPenCharacteristic, QByteArray(1, '\x01'))).ok());
    }

    void aConnectionWhileTheOldLinkClosesIsReportedAlone()
    {
        connectPen();
        if (QTest::currentTestFailed())
            return;
        discoverPen();

        // The old link is still closing when the new attempt starts: its end is no news.
        m_central->disconnect(kPen);
        // No event loop runs between the two calls, so the new attempt begins before the end of
        // the old link can be handled.
        m_central->connect(kPen);
        QTRY_VERIFY(!m_connections.isEmpty());
        // Were the end of the old link reported as well, it would probably come first and stand
        // here as not connected.
        QVERIFY2(m_connections[0].connected, qPrintable(m_connections[0].error));

        // The new link is the one that stays.
        receiveFromPen();
        // Checked after a notification has made its way through the new link, which leaves a late
        // report of the old one time to turn up.
        QCOMPARE(m_connections.size(), 1);
        QCOMPARE(stateOf(kPen), BleConnectionState::Connected);
    }

    void failedConnectionsAreReported_data()
    {
        QTest::addColumn<bool>("scanned");
        QTest::newRow("device never found by a scan") << false;
        QTest::newRow("connection refused by the stack") << true;
    }

    void failedConnectionsAreReported()
    {
        QFETCH(bool, scanned);
        m_mock.addAdapter();
        // The other row adds an adapter but no pen, so connect() gets an address the plug-in has
        // never seen.
        if (scanned) {
            const QString pen = m_mock.addPen(kPen, kPenName);
            m_mock.refuseConnect(pen);
            scanForPens();
            QTRY_VERIFY(sawDevice(kPen));
            m_central->stopScan();
        }
        m_central->connect(kPen);
        QVERIFY2(m_connections.isEmpty(), "reported from inside connect");
        QTRY_COMPARE(m_connections.size(), 1);
        QCOMPARE(m_connections[0].deviceId, kPen);
        QVERIFY(!m_connections[0].connected);
        QVERIFY(!m_connections[0].error.isEmpty());
        QCOMPARE(stateOf(kPen), BleConnectionState::Disconnected);
        // A failure may be signalled in more than one way, by an error and by a change of state,
        // say; the app must hear of it once.
        QTest::qWait(50);
        QCOMPARE(m_connections.size(), 1);
    }

    // The app's link on this stack: what the plug-in reports of a look-alike must not get it
    // connected once a pen is remembered.
    void theLinkConnectsOnlyTheRememberedPen()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        scrivio::test::RegistryScope app;
        app.add<DocumentsFolder>(std::make_shared<scrivio::test::FakeDocumentsFolder>(folder.path()));
        app.add<PreferenceStore>(
            std::shared_ptr<PreferenceStore>(scrivio::QtPreferenceStore::openFile(folder.filePath(u"settings.ini"_s))));
        // The same central the other tests use, so the link works against the mock through the
        // real plug-in.
        app.add<BleCentral>(m_central);
        QVERIFY(scrivio::TrustedPen::remember({kPen, u"Scrivio"_s, true}));

        m_mock.addAdapter();
        // It has the name and service of the remembered pen and differs only in its address.
        const QString lookAlike = m_mock.addPen(kSecondPen, u"Scrivio"_s);
        scrivio::WindowsBle2 link;
        QList<BleScanRecord> offered;
        connect(&link, &scrivio::BLEAbs::penOffered, this,
                [&offered](const BleScanRecord &record) { offered.append(record); });
        QTRY_COMPARE(link.availability(), scrivio::BLEAbs::On);
        // Serves the event loop until the check is done, so scan results can already arrive
        // meanwhile.
        QCoro::waitFor(link.checkBLE());
        QVERIFY(link.scanning());
        // The look-alike is offered to the user, which also proves it was seen: the missing
        // connection below is a decision, not an oversight.
        QTRY_COMPARE(offered.size(), 1);
        QCOMPARE(offered[0].deviceId, kSecondPen);
        QTest::qWait(200);
        QCOMPARE(link.connectState(), scrivio::NotConnected);
        // Asked of the mock as well, since the link's state alone would not show an attempt that
        // was begun and dropped.
        QVERIFY(m_mock.callsOf(lookAlike, u"Connect"_s).isEmpty());

        // The remembered pen, once it is around, is connected; the look-alike still is not.
        const QString pen = m_mock.addPen(kPen, u"Scrivio"_s);
        QTRY_COMPARE(link.connectState(), scrivio::Connected);
        QCOMPARE(m_mock.callsOf(pen, u"Connect"_s).size(), 1);
        QVERIFY(m_mock.callsOf(lookAlike, u"Connect"_s).isEmpty());
        // Still one: the remembered pen was connected without being offered.
        QCOMPARE(offered.size(), 1);
        link.dispose();
    }

    void destroyingTheCentralEndsItsWaits()
    {
        connectPen();
        if (QTest::currentTestFailed())
            return;
        discoverPen();
        auto write = m_central->write(kPen, kPenService, kPenCharacteristic, QByteArray(1, MockBluez::kStallingValue));
        // The write must have reached the device before the central goes, or there would be no
        // wait to end.
        QVERIFY(m_mock.waitUntilStalled());

        std::optional<BleResult<>> result;
        QObject context;
        // Attached before the central is destroyed, so the answer given during or after its
        // destruction is caught.
        QCoro::connect(std::move(write), &context, [&result](BleResult<> value) { result = std::move(value); });
        // The waiting write must end with a failure; a coroutine left hanging would leave its
        // caller without an answer for good.
        m_central.reset();
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->ok());
        // The late answer lands on nothing.
        m_mock.resume();
        // Serves the event loop while the answer to the abandoned write comes in, so that a
        // handler still attached to the destroyed central would show up here.
        QTest::qWait(50);
    }
};

// The test class has Q_OBJECT in a .cpp file, so its moc output has to be included below, after
// the class is complete.
QTEST_MAIN(TestBlePlugin)
#include "test_ble_plugin.moc"
