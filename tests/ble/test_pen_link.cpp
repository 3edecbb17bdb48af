/*
 * Drives the link to a pen through a fake Bluetooth stack and a clock moved by hand, and checks
 * what the link publishes, asks of the stack, remembers and logs. A test creates the link, waits
 * for the first adapter report, runs a check that starts the scan, then plays the stack: it
 * advertises devices, reports connections and sends notifications. Signals are collected in Told,
 * which must be attached to each new link. The last tests go through the helper and the owner that
 * stand between the link and the rest of the program.
 */
#include "fake_ble_central.h"
#include "fakes.h"
#include "log_reader.h"
#include "manual_clock.h"
#include "registry_scope.h"
#include "services/qt_preference_store.h"
#include "state/ble_result_provider.h"
#include "state/ble_state_provider.h"
#include "state/pen_link_owner.h"
#include "state/type_into_apps_provider.h"
#include "utils/ble/ble_helper.h"
#include "utils/ble/pen_protocol.h"
#include "utils/ble/trusted_pen.h"
#include "utils/ble/windows_ble2.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <array>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace scrivio;
using platform::BleAvailability;
using platform::BleConnectionState;
using platform::BleNotificationMode;
using Call = test::FakeBleCentral::Call;
using Services = platform::BleResult<QList<platform::BleService>>;
using Notice = BLEAbs::Notice;
using Notices = QList<Notice>;

namespace {

const QString kPen = u"AA:BB:CC:DD:EE:01"_s;
const QString kOtherPen = u"AA:BB:CC:DD:EE:02"_s;
const QByteArray kStart("[START]");
const QByteArray kEnd("[END]");
// The product's waits; they pass only as the test moves its clock.
const std::chrono::milliseconds kTick = PenLinkTiming().scanTick;
const std::chrono::milliseconds kCommandTimeout = PenLinkTiming().commandTimeout;

} // namespace

class TestPenLink : public QObject {
    Q_OBJECT
private slots:
    // Everything the link looks up is registered before a link is created. The test keeps its own
    // pointer to the fake stack, through which it plays the adapter and the pens and reads back
    // the calls made.
    void init()
    {
        QVERIFY(m_documents.emplace().isValid());
        m_registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(m_documents->path()));
        m_central = m_registry.add<platform::BleCentral>(std::make_shared<test::FakeBleCentral>());
        // The settings file lies in the test's own temporary folder, so nothing stored by one test
        // is found by the next.
        m_registry.add<platform::PreferenceStore>(std::shared_ptr<platform::PreferenceStore>(
            QtPreferenceStore::openFile(m_documents->filePath(u"settings.ini"_s))));
        m_clock = test::ManualClock();
    }
    void cleanup()
    {
        // The signal spies go before the link they listen to, and the link before the folder that
        // receives its log.
        m_told.reset();
        m_link.reset();
        test::removeLoggedFolder(m_documents);
    }

    void availabilityReports_data()
    {
        QTest::addColumn<BleAvailability>("report");
        QTest::addColumn<int>("availability");
        QTest::addColumn<int>("published");
        QTest::addColumn<Notices>("notices");
        // The first number is the link's availability: 5 for on, 4 for off, 3 for the rest. The
        // second is the state last published, where 3 means that nothing was published at all, as
        // lastPublished() then returns NotReported.
        QTest::newRow("on") << BleAvailability::On << 5 << 0 << Notices{};
        QTest::newRow("off") << BleAvailability::Off << 4 << 0 << Notices{Notice::BluetoothOff};
        QTest::newRow("unsupported") << BleAvailability::Unsupported << 3 << 3 << Notices{Notice::BluetoothUnavailable};
        QTest::newRow("unknown") << BleAvailability::Unknown << 3 << 3 << Notices{Notice::BluetoothUnavailable};
        // Leaves the same availability as an unsupported adapter, but raises no notice.
        QTest::newRow("unauthorized") << BleAvailability::Unauthorized << 3 << 3 << Notices{};
    }
    void availabilityReports()
    {
        QFETCH(BleAvailability, report);
        QFETCH(int, availability);
        QFETCH(int, published);
        QFETCH(Notices, notices);
        m_central->adapter = report;
        createLink();
        // The report the link gets on registering is all it hears.
        QTRY_COMPARE(m_central->registrationReportsDelivered(), 1);
        QCOMPARE(m_link->availability(), availability);
        QCOMPARE(lastPublished(), published);
        QCOMPARE(noticesRaised(), notices);
        // The link hands its own command timeout on to the stack.
        QCOMPARE(m_central->commandTimeout, kCommandTimeout);
    }

    void aCheckScansForThePenOnlyWhenIdleAndOn()
    {
        createLink();
        QTRY_COMPARE(m_link->availability(), 5);
        QCoro::waitFor(m_link->checkBLE());
        QVERIFY(m_link->scanning());
        QCOMPARE(m_central->scansStarted.size(), 1);
        QCOMPARE(m_central->scansStarted.first().serviceUuids, QStringList{u"0000fff7-0000-1000-8000-00805f9b34fb"_s});
        // A check during a running scan must not start a second one; the count stays at 1.
        QCoro::waitFor(m_link->checkBLE());
        QCOMPARE(m_central->scansStarted.size(), 1);

        // Only the adapter's state changes here and no report is sent, so the link can learn of it
        // in no other way than by asking during the check.
        m_central->adapter = BleAvailability::Off;
        QCoro::waitFor(m_link->checkBLE());
        QCOMPARE(m_link->availability(), 4);
        QVERIFY(logText().contains(u"  ble check state:0, type:5\n"_s));
        QVERIFY(logText().contains(u"  ble is close"_s));
    }

    void onlyThePensNamesAreConnected_data()
    {
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("connects");
        QTest::newRow("Scrivio") << kPen << u"Scrivio"_s << true;
        QTest::newRow("LUMETH-T5air") << kPen << u"LUMETH-T5air"_s << true;
        QTest::newRow("other case") << kPen << u"scrivio"_s << false;
        QTest::newRow("longer name") << kPen << u"Scrivio 2"_s << false;
        QTest::newRow("no name") << kPen << QString() << false;
        // A matching name is not enough: without an id there is no device to connect to, and the
        // scan goes on.
        QTest::newRow("no device id") << QString() << u"Scrivio"_s << false;
    }
    void onlyThePensNamesAreConnected()
    {
        QFETCH(QString, deviceId);
        QFETCH(QString, name);
        QFETCH(bool, connects);
        startScanning();
        m_central->advertise(deviceId, name, true);
        QCOMPARE(m_central->connects.size(), connects ? 1 : 0);
        QCOMPARE(m_link->connectState(), connects ? 1 : 0);
        QCOMPARE(lastPublished(), connects ? 1 : 0);
        // Starting a connection ends the scan; a device that is passed over leaves it running.
        QCOMPARE(m_link->scanning(), !connects);
        if (connects)
            QVERIFY(logText().contains(u"  ble scan device: "_s + name + u", "_s + deviceId + u", pair:true\n"_s));
    }

    void aConnectedPenHasItsServicesExplored_data()
    {
        QTest::addColumn<QList<platform::BleService>>("services");
        QTest::addColumn<bool>("subscribes");
        const platform::BleService battery{u"0000180f-0000-1000-8000-00805f9b34fb"_s,
                                           {{u"00002a19-0000-1000-8000-00805f9b34fb"_s}}};
        QTest::newRow("pen service") << QList<platform::BleService>{battery, test::FakeBleCentral::penService()}
                                     << true;
        // A pen without the expected service still counts as connected and raises its notice; what
        // is left out is the subscription, so no scans would arrive from it.
        QTest::newRow("no services") << QList<platform::BleService>{} << false;
        QTest::newRow("no pen service") << QList<platform::BleService>{battery} << false;
        const platform::BleService deniedGap{u"00001800-0000-1000-8000-00805f9b34fb"_s, {}, u"access denied"_s};
        // An error on a service other than the pen's is logged but does not keep the pen's own
        // from being subscribed.
        QTest::newRow("another service out of reach")
            << QList<platform::BleService>{deniedGap, test::FakeBleCentral::penService()} << true;
    }
    void aConnectedPenHasItsServicesExplored()
    {
        QFETCH(QList<platform::BleService>, services);
        QFETCH(bool, subscribes);
        m_central->services = platform::BleResult<QList<platform::BleService>>::success(services);
        connectPen();
        QCOMPARE(m_link->connectState(), 2);
        QCOMPARE(lastPublished(), 2);
        QCOMPARE(noticesRaised(), Notices{Notice::PenConnected});
        QCOMPARE(m_central->notificationSwitches.size(), subscribes ? 1 : 0);
        if (subscribes) {
            const auto &on = m_central->notificationSwitches.first();
            QCOMPARE(on.deviceId, kPen);
            QCOMPARE(on.characteristicUuid, u"00002a37-0000-1000-8000-00805f9b34fb"_s);
            QCOMPARE(on.mode, BleNotificationMode::Notification);
        }
        QVERIFY(logText().contains(u"  ble get service list: %1"_s.arg(services.size())));
        for (const platform::BleService &service : std::as_const(services)) {
            if (!service.error.isEmpty())
                QVERIFY(logText().contains(u"  ble service detail error:"_s + service.uuid + u", "_s + service.error));
        }
    }

    void aPenFoundAlreadyConnectedIsSubscribedToo()
    {
        // The stack already holds a connection to the pen, so on seeing it the link asks for no
        // new one and goes straight to its services. The notice about a connected pen is not
        // raised in this case.
        m_central->deviceStates.insert(kPen, BleConnectionState::Connected);
        startScanning();
        m_central->advertise(kPen, u"Scrivio"_s);
        QCOMPARE(m_link->connectState(), 2);
        QCOMPARE(lastPublished(), 2);
        QVERIFY(m_central->connects.isEmpty());
        QCOMPARE(m_central->notificationSwitches.size(), 1);
        QVERIFY(noticesRaised().isEmpty());
        // Its scans arrive.
        m_central->notify(kPen, kStart);
        m_central->notify(kPen, "Hi");
        m_central->notify(kPen, kEnd);
        QCOMPARE(scansReceived(), QStringList{u"Hi "_s});
    }

    void aFailedDiscoveryLeavesTheLinkConnecting_data()
    {
        QTest::addColumn<Services>("services");
        QTest::newRow("discovery fails") << Services::failure(u"GATT error"_s);
        const platform::BleService battery{u"0000180f-0000-1000-8000-00805f9b34fb"_s, {}};
        // Discovery as a whole succeeds here, but the pen's own service carries the error. That is
        // treated like a failed discovery, unlike the same error on another service or a missing
        // pen service, which both end as connected.
        const platform::BleService deniedPen{test::FakeBleCentral::penService().uuid, {}, u"GATT error"_s};
        QTest::newRow("the pen's service fails") << Services::success({battery, deniedPen});
    }
    void aFailedDiscoveryLeavesTheLinkConnecting()
    {
        QFETCH(Services, services);
        m_central->services = services;
        connectPen();
        QCOMPARE(m_link->connectState(), 1);
        QCOMPARE(lastPublished(), 1);
        QVERIFY(m_central->notificationSwitches.isEmpty());
        QVERIFY(logText().contains(u"  ble get service error:GATT error"_s));
    }

    void aPenLostWhileItsServicesAreListedStaysLost_data()
    {
        QTest::addColumn<bool>("foundConnected");
        QTest::addColumn<bool>("discoveryFails");
        QTest::newRow("found connected, discovery fails") << true << true;
        QTest::newRow("found connected, discovery answers") << true << false;
        QTest::newRow("connected by the link, discovery answers") << false << false;
    }
    void aPenLostWhileItsServicesAreListedStaysLost()
    {
        QFETCH(bool, foundConnected);
        QFETCH(bool, discoveryFails);
        if (foundConnected)
            m_central->deviceStates.insert(kPen, BleConnectionState::Connected);
        startScanning();
        // Holds back the answer to the service discovery, so that the loss of the pen can be
        // reported while the link is still waiting for it.
        m_central->hold(Call::Discover);
        m_central->advertise(kPen, u"Scrivio"_s);
        if (!foundConnected)
            m_central->reportConnection(kPen, true);
        QCOMPARE(m_central->waiting(Call::Discover), 1);

        // The stack must stop calling the pen connected, or the sighting in reconnect() would skip
        // the connection attempt that is checked there.
        m_central->deviceStates.remove(kPen);
        m_central->reportConnection(kPen, false);
        QCOMPARE(lastPublished(), 0);
        if (discoveryFails)
            m_central->services = Services::failure(u"disconnected"_s);
        // The late answer belongs to a connection that is gone. Whether it brings services or an
        // error, it must not change the state or subscribe to anything.
        m_central->release(Call::Discover);
        QCOMPARE(m_link->connectState(), 0);
        QCOMPARE(lastPublished(), 0);
        QVERIFY(m_central->notificationSwitches.isEmpty());
        // The search that the loss started goes on and finds the pen again.
        m_central->services = Services::success({test::FakeBleCentral::penService()});
        reconnect(kPen);
        QCOMPARE(m_central->notificationSwitches.size(), 1);
    }

    void aLostPenIsSearchedForAgain()
    {
        connectPen();
        // A disconnection of some other device leaves the link as it is; only the id of its own
        // pen counts.
        m_central->reportConnection(u"11:22:33:44:55:66"_s, false);
        QCOMPARE(lastPublished(), 2);

        m_central->reportConnection(kPen, false);
        QCOMPARE(lastPublished(), 0);
        QCOMPARE(m_link->connectState(), 0);
        // Restarted: the link registered again and scans without anyone asking.
        QVERIFY(m_central->availabilityHandler);
        // The first scan came from the check in connectPen(), the second from the restart, which
        // is why the total is 2.
        QTRY_COMPARE(m_central->scansStarted.size(), 2);
        QVERIFY(m_link->scanning());
        m_central->advertise(kPen, u"Scrivio"_s);
        m_central->reportConnection(kPen, true);
        QCOMPARE(lastPublished(), 2);
    }

    void aPenLostToBluetoothGoingOffIsSearchedForWhenItIsBack_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("lossReportedFirst");
        QTest::newRow("connected pen") << true << false;
        QTest::newRow("pen being connected") << false << false;
        QTest::newRow("link loss reported before the adapter") << true << true;
    }
    void aPenLostToBluetoothGoingOffIsSearchedForWhenItIsBack()
    {
        QFETCH(bool, connected);
        QFETCH(bool, lossReportedFirst);
        startScanning();
        m_central->advertise(kPen, u"Scrivio"_s);
        if (connected)
            m_central->reportConnection(kPen, true);
        if (lossReportedFirst) {
            // The adapter is already off, but the link hears of the lost pen first. It restarts
            // and registers again, and the report this brings must be delivered before the
            // explicit one below.
            m_central->adapter = BleAvailability::Off;
            m_central->reportConnection(kPen, false);
            QCoreApplication::processEvents(); // the availability report of the restart
        }
        m_central->reportAvailability(BleAvailability::Off);
        QCOMPARE(lastPublished(), 0);
        QVERIFY(!m_link->scanning());
        // The number of scans so far depends on the row, so it is noted here and only the increase
        // is compared: switching Bluetooth on must start exactly one.
        const qsizetype scans = m_central->scansStarted.size();

        m_central->reportAvailability(BleAvailability::On);
        QVERIFY(m_link->scanning());
        QCOMPARE(m_central->scansStarted.size(), scans + 1);
        // The pen is connected on its first sighting, with no waiting time in between, also in the
        // row where the adapter went off during the attempt.
        reconnect(kPen);
    }

    void aHandlerMayReplaceHandlersWhileItRuns()
    {
        connectPen();
        // Captures too big for std::function's inline room put the handler on the heap: if the
        // client called its stored handler and the link's restart replaced it, the captures
        // read after the call would be freed memory (the sanitizer build reports it).
        std::array<QString, 8> captures;
        qsizetype expected = 0;
        for (qsizetype i = 0; i < qsizetype(captures.size()); ++i) {
            captures[i] = u"capture %1"_s.arg(i);
            expected += captures[i].size();
        }
        qsizetype seen = 0;
        // The link's own handler is copied into the wrapper, since the restart it triggers assigns
        // a new one to the member that holds the wrapper. Afterwards the member must hold a
        // handler again.
        m_central->connectionHandler = [link = m_central->connectionHandler, captures,
                                        &seen](const QString &deviceId, bool connected, const QString &error) {
            link(deviceId, connected, error);
            for (const QString &text : captures)
                seen += text.size();
        };
        m_central->reportConnection(kPen, false);
        // The texts "capture 0" to "capture 7" have 9 characters each, so 72 are expected. A
        // smaller sum would mean that the loop after the inner call did not see them whole.
        QCOMPARE(seen, expected);
        QCOMPARE(lastPublished(), 0);
        QVERIFY(m_central->connectionHandler);
        QVERIFY(m_link->scanning());
    }

    void aDisconnectionWhileBluetoothIsNotOnChangesNothing()
    {
        connectPen();
        // With the adapter not on, the disconnection that follows is ignored: it is not logged,
        // and no scan is added to the one from connectPen().
        m_central->reportAvailability(BleAvailability::Unsupported);
        m_central->reportConnection(kPen, false);
        QCOMPARE(m_central->scansStarted.size(), 1);
        QVERIFY(!logText().contains(u"ble device disconnected"_s));
    }

    void aScanThatFindsNothingEndsAfterFifteenTicks()
    {
        startScanning();
        // Publishes the connecting state although no pen has been found yet, and the running scan
        // begins its full countdown again.
        m_link->resetScan();
        QCOMPARE(lastPublished(), 1);
        m_clock.advance(14 * kTick);
        QVERIFY(m_link->scanning());
        QCOMPARE(m_link->scanCountdown(), 1);
        QCOMPARE(lastPublished(), 1);
        QCOMPARE(m_central->scansStopped, 0);
        m_clock.advance(kTick);
        QVERIFY(!m_link->scanning());
        QCOMPARE(lastPublished(), 0);
        QCOMPARE(m_central->scansStopped, 1);
        // The line is written with the count after each step: 14 on the first tick and 0 on the
        // fifteenth, which ends the scan.
        QVERIFY(logText().contains(u"  ble scan timeout: 0, count:14\n"_s));
        QVERIFY(logText().contains(u"  ble scan timeout: 0, count:0\n"_s));
    }

    void resetScanPublishesOnlyFromZero_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("published");
        // The numbers are states: 0 not connected, 1 connecting, 2 connected, 3 not reported yet.
        // Only the first row changes, from 0 to 1; in the others the published state stays as it
        // was.
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("2") << 2 << 2;
        QTest::newRow("3") << 3 << 3;
    }
    void resetScanPublishesOnlyFromZero()
    {
        QFETCH(int, shown);
        QFETCH(int, published);
        // The link is brought to each state the way it gets there in use.
        createLink();
        // For state 3 nothing may be awaited: the adapter's report comes through the event loop,
        // and waiting here would let it in and turn the state into 0.
        if (shown != NotReported)
            QTRY_COMPARE(lastPublished(), NotConnected); // the adapter's first report
        if (shown == Connecting || shown == Connected) {
            QCoro::waitFor(m_link->checkBLE());
            m_central->advertise(kPen, u"Scrivio"_s);
        }
        if (shown == Connected)
            m_central->reportConnection(kPen, true);
        QCOMPARE(lastPublished(), shown);
        const ConnectionState connectState = m_link->connectState();
        const bool scanning = m_link->scanning();

        const qsizetype before = m_told->published.count();
        m_link->resetScan();
        QCOMPARE(lastPublished(), published);
        QCOMPARE(m_told->published.count() - before, shown == 0 ? 1 : 0);
        // Only the published state moves. The link's own connection state and its scanning stay
        // untouched, so the two can differ, as in the first row, where 1 is published while no
        // attempt is running.
        QCOMPARE(m_link->connectState(), connectState);
        QCOMPARE(m_link->scanning(), scanning);
        QVERIFY(logText().contains(u"  reset scan %1, "_s.arg(shown)));
    }

    void resetScanRestartsARunningCountdown()
    {
        startScanning();
        // Three and a half ticks count as three, which leaves 15 - 3 = 12. The odd half matters
        // for what follows: a ticker that merely kept running would tick again half a tick after
        // the reset.
        m_clock.advance(3 * kTick + kTick / 2);
        QCOMPARE(m_link->scanCountdown(), 12);
        m_link->resetScan();
        QCOMPARE(m_link->scanCountdown(), 15);
        // A whole tick from now, not from the last one.
        m_clock.advance(kTick - 1ms);
        QCOMPARE(m_link->scanCountdown(), 15);
        m_clock.advance(1ms);
        QCOMPARE(m_link->scanCountdown(), 14);
    }

    void aConnectionWithoutAnswerIsGivenUp()
    {
        startScanning();
        m_central->advertise(kPen, u"Scrivio"_s);
        QCOMPARE(lastPublished(), 1);
        m_clock.advance(kCommandTimeout - 1ms);
        QCOMPARE(lastPublished(), 1);
        QVERIFY(m_central->disconnects.isEmpty());
        // This last millisecond completes the timeout. The link then tells the stack to disconnect
        // the pen, which withdraws the unanswered request, and goes back to scanning.
        m_clock.advance(1ms);
        QCOMPARE(lastPublished(), 0);
        QCOMPARE(m_central->disconnects, QStringList{kPen});
        QTRY_COMPARE(m_central->scansStarted.size(), 2);
        QVERIFY(logText().contains(u"  ble connect device timeout:"_s + kPen));
    }

    // A device named like the pen is anyone's to make: once a pen is remembered, only the user
    // connects another one.
    void aLookAlikeIsNeverConnectedOnceAPenIsRemembered_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("lookAlikeName");
        QTest::newRow("searching at start") << u"start"_s << u"Scrivio"_s;
        QTest::newRow("another of the pen's names") << u"start"_s << u"LUMETH-T5air"_s;
        QTest::newRow("the user's search") << u"user search"_s << u"Scrivio"_s;
        QTest::newRow("the remembered pen lost") << u"pen lost"_s << u"Scrivio"_s;
        QTest::newRow("the remembered pen failing") << u"pen failing"_s << u"Scrivio"_s;
    }
    void aLookAlikeIsNeverConnectedOnceAPenIsRemembered()
    {
        QFETCH(QString, situation);
        QFETCH(QString, lookAlikeName);
        // The pen is stored before the link exists, as it would be when the program starts with a
        // pen remembered from an earlier run.
        rememberPen(kPen, u"Scrivio"_s);
        startScanning();
        if (situation == u"user search"_s) {
            m_link->resetScan();
        } else if (situation == u"pen lost"_s) {
            m_central->advertise(kPen, u"Scrivio"_s);
            m_central->reportConnection(kPen, true);
            QCOMPARE(lastPublished(), 2);
            m_central->reportConnection(kPen, false);
            QVERIFY(m_link->scanning());
        } else if (situation == u"pen failing"_s) {
            m_central->advertise(kPen, u"Scrivio"_s);
            m_central->reportConnection(kPen, false);
            QVERIFY(m_link->scanning());
        }
        // Some situations have connected the remembered pen once by now and others not at all, so
        // the counts are noted here and compared for change.
        const qsizetype connects = m_central->connects.size();
        const qsizetype published = m_told->published.size();

        // Three sightings of the same device, to show that repeated ones neither wear the rule
        // down nor offer the device again.
        for (int sighting = 0; sighting < 3; ++sighting)
            m_central->advertise(kOtherPen, lookAlikeName, true);
        QCOMPARE(m_central->connects.size(), connects);
        QCOMPARE(m_told->published.size(), published);
        QVERIFY(m_link->scanning());
        // Offered once in this search, with what the stack told of it.
        QCOMPARE(m_told->offered.size(), 1);
        QCOMPARE(m_told->offered.first().deviceId, kOtherPen);
        QCOMPARE(m_told->offered.first().name, lookAlikeName);
        QVERIFY(m_told->offered.first().paired);
        const QString offer = u"  ble other pen: "_s + lookAlikeName + u", "_s + kOtherPen + u", pair:true"_s;
        QCOMPARE(logText().count(offer), 1);
        QCOMPARE(trustedPen()->id, kPen);
        QCOMPARE(m_told->trust.count(), 0);

        // The user's next search offers it again.
        m_link->resetScan();
        // A new search by the user clears what has been offered, so one more sighting is enough
        // for a second offer. The number of connections still does not move.
        m_central->advertise(kOtherPen, lookAlikeName, true);
        QCOMPARE(m_told->offered.size(), 2);
        QCOMPARE(m_central->connects.size(), connects);
        // The remembered pen is known by its device, whatever name it gives.
        m_central->advertise(kPen, u"LUMETH-T5air"_s);
        // The pen's id decides, not its name. In the situation where it had failed, the user's
        // search just before has also ended the waiting time, so it is tried at once.
        QCOMPARE(m_central->connects.last(), kPen);
        QCOMPARE(m_central->connects.size(), connects + 1);
    }

    void aFirstPenIsRememberedOnceConnected_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("automatic at start") << u"start"_s << false;
        QTest::newRow("the user's search") << u"user"_s << true;
        QTest::newRow("the user's Connect before the scan starts") << u"user first"_s << true;
        QTest::newRow("a user search that ran out") << u"ran out"_s << false;
        QTest::newRow("found already connected") << u"already connected"_s << false;
    }
    void aFirstPenIsRememberedOnceConnected()
    {
        QFETCH(QString, search);
        QFETCH(bool, confirmed);
        // Here the user asks first and the scan starts later through the check. The request must
        // be kept until then for the pen to count as confirmed.
        if (search == u"user first"_s) {
            createLink();
            QTRY_COMPARE(m_link->availability(), 5);
            m_link->resetScan();
            QCoro::waitFor(m_link->checkBLE());
        } else {
            startScanning();
        }
        if (search == u"user"_s)
            m_link->resetScan();
        // Lets the user's search run through all its ticks. The scan started by the next check is
        // the link's own again, so a pen found by it is remembered as not confirmed.
        if (search == u"ran out"_s) {
            m_link->resetScan();
            m_clock.advance(WindowsBle2::kScanTicks * kTick);
            QVERIFY(!m_link->scanning());
            QCoro::waitFor(m_link->checkBLE());
        }
        if (search == u"already connected"_s)
            m_central->deviceStates.insert(kPen, BleConnectionState::Connected);
        m_central->advertise(kPen, u"Scrivio"_s, true);
        if (search != u"already connected"_s) {
            // Not before its connection is up.
            QVERIFY(!trustedPen());
            // An attempt in progress shows no connected pen and stores nothing, so a device that
            // only carries the right name and does not connect is not remembered.
            QVERIFY(!m_link->connectedPen());
            m_central->reportConnection(kPen, true);
        }
        QCOMPARE(lastPublished(), 2);
        // The last field tells whether the user chose the pen: it is true only where the user's
        // search was still in force when the pen was found.
        QCOMPARE(trustedPen(), (TrustedPen{kPen, u"Scrivio"_s, confirmed}));
        QCOMPARE(m_told->trust.count(), 1);
        const auto connected = m_link->connectedPen();
        QVERIFY(connected);
        QCOMPARE(connected->deviceId, kPen);
        QCOMPARE(connected->name, u"Scrivio"_s);
        QVERIFY(connected->paired);

        // Publishing the connection again remembers nothing new.
        QCoro::waitFor(m_link->checkBLE());
        // The check finds the same pen connected and remembered, so there is no change to announce
        // and the count stays at 1.
        QCOMPARE(m_told->trust.count(), 1);
    }

    void usePenReplacesTheRememberedPenAndConnectsIt_data()
    {
        QTest::addColumn<bool>("oldPenConnected");
        QTest::newRow("the remembered pen connected") << true;
        QTest::newRow("the remembered pen away") << false;
    }
    void usePenReplacesTheRememberedPenAndConnectsIt()
    {
        QFETCH(bool, oldPenConnected);
        if (oldPenConnected) {
            connectPen();
        } else {
            // Written straight to the store, without the link, so no trust change is counted in
            // this row; in the other row, connecting has already counted one.
            rememberPen(kPen, u"Scrivio"_s);
            startScanning();
        }
        m_central->advertise(kOtherPen, u"LUMETH-T5air"_s, true);
        // The other pen is offered but not connected, whether the remembered one is connected or
        // away.
        QCOMPARE(m_told->offered.size(), 1);
        const qsizetype trustChanges = m_told->trust.count();

        m_link->usePen({kOtherPen, u"LUMETH-T5air"_s, true});
        // A pen the user picks is remembered at once and as confirmed, while a pen found by the
        // link's search is remembered only when its connection is up.
        QCOMPARE(trustedPen(), (TrustedPen{kOtherPen, u"LUMETH-T5air"_s, true}));
        QCOMPARE(m_told->trust.count(), trustChanges + 1);
        QCOMPARE(m_central->connects.last(), kOtherPen);
        QCOMPARE(lastPublished(), 1);
        // A connected pen is let go first: its notifications are switched off, then it is
        // disconnected. Without this the stack would keep both pens connected.
        if (oldPenConnected) {
            QCOMPARE(m_central->disconnects, QStringList{kPen});
            QCOMPARE(m_central->notificationSwitches.last().deviceId, kPen);
            QCOMPARE(m_central->notificationSwitches.last().mode, BleNotificationMode::Disabled);
        }
        // The old pen's disconnection, reported late, is not the new one's.
        m_central->reportConnection(kPen, false);
        // The link already belongs to the other pen, so the old id no longer matches and the
        // attempt under way is not taken for a failed one.
        QCOMPARE(lastPublished(), 1);
        m_central->reportConnection(kOtherPen, true);
        QCOMPARE(lastPublished(), 2);
        QCOMPARE(m_link->connectedPen()->deviceId, kOtherPen);
        QCOMPARE(m_told->trust.count(), trustChanges + 1);
        // Its scans are the ones taken now.
        for (const QByteArray &notification : {kStart, QByteArray("new"), kEnd}) {
            // Both pens send the same frame in turn. If the old one were still heard, its markers
            // would cut into the new one's frame and the scans would not be the single "new ".
            m_central->notify(kPen, notification);
            m_central->notify(kOtherPen, notification);
        }
        QCOMPARE(scansReceived(), QStringList{u"new "_s});
        QVERIFY(logText().contains(u"  ble use pen: LUMETH-T5air, "_s + kOtherPen));
    }

    void forgetPenDisconnectsAndWaitsForTheUsersSearch()
    {
        connectPen();
        QVERIFY(trustedPen());
        m_link->forgetPen();
        QVERIFY(!trustedPen());
        // One change for remembering the pen when it connected and one for forgetting it.
        QCOMPARE(m_told->trust.count(), 2);
        QCOMPARE(m_central->disconnects, QStringList{kPen});
        QCOMPARE(lastPublished(), 0);
        QVERIFY(!m_link->connectedPen());
        m_central->reportConnection(kPen, false);

        // Searching again, the link takes no pen by itself: neither the old one nor another.
        QCoro::waitFor(m_link->checkBLE());
        // Scanning does go on after a pen is forgotten; what stops is taking a pen without the
        // user. The sightings below are neither connected nor offered.
        QVERIFY(m_link->scanning());
        m_central->advertise(kPen, u"Scrivio"_s);
        m_central->advertise(kOtherPen, u"Scrivio"_s);
        QCOMPARE(m_central->connects, QStringList{kPen});
        QVERIFY(m_told->offered.isEmpty());

        // The user's Connect: the pen found is the user's choice.
        m_link->resetScan();
        m_central->advertise(kOtherPen, u"Scrivio"_s);
        // After the user's search the same kind of sighting leads to a connection, and the pen is
        // stored as confirmed.
        QCOMPARE(m_central->connects, (QStringList{kPen, kOtherPen}));
        m_central->reportConnection(kOtherPen, true);
        QCOMPARE(trustedPen(), (TrustedPen{kOtherPen, u"Scrivio"_s, true}));

        // Forgotten again, the next start takes the first pen by itself.
        m_link->forgetPen();
        // This makes a new link. The waiting for the user belongs to the old link object and is
        // not stored, so the new one takes the first pen found, as not confirmed.
        startScanning();
        m_central->advertise(kPen, u"Scrivio"_s);
        m_central->reportConnection(kPen, true);
        QCOMPARE(trustedPen(), (TrustedPen{kPen, u"Scrivio"_s, false}));
    }

    void aFailedConnectionIsRetriedAfterAGrowingDelay_data()
    {
        QTest::addColumn<bool>("timesOut");
        QTest::newRow("refused") << false;
        QTest::newRow("never answered") << true;
    }
    void aFailedConnectionIsRetriedAfterAGrowingDelay()
    {
        QFETCH(bool, timesOut);
        startScanning();
        m_central->advertise(kPen, u"Scrivio"_s);
        // The delay doubles from one second and stops at 30: after 16 s the next would be 32 s,
        // which is cut to 30, and the last entry shows that it stays there.
        const QList<std::chrono::seconds> delays{1s, 2s, 4s, 8s, 16s, 30s, 30s};
        for (qsizetype attempt = 0; attempt < delays.size(); ++attempt) {
            const std::chrono::milliseconds delay = delays[attempt];
            // Before each failure there is one attempt more than there were failures: the first
            // was started by the sighting above, each later one at the end of a delay.
            QCOMPARE(m_central->connects.size(), attempt + 1);
            failConnection(kPen, timesOut);
            QCOMPARE(m_link->retryDelay(), delay);
            // However often the pen is seen meanwhile, it is not tried before its time.
            for (int sighting = 0; sighting < 5; ++sighting) {
                // The sightings have a second effect: a pen seen during the wait is tried as soon
                // as the delay ends, without being seen once more.
                m_central->advertise(kPen, u"Scrivio"_s);
                QCoreApplication::processEvents();
            }
            m_clock.advance(delay - 1ms);
            QCOMPARE(m_central->connects.size(), attempt + 1);
            m_clock.advance(1ms);
            QCOMPARE(m_central->connects.size(), attempt + 2);
            QCOMPARE(lastPublished(), 1);
        }
        // One line for the first failure, one with the count for each that repeats it.
        const QString reason = timesOut ? u"timeout"_s : u"refused"_s;
        const QString first = u"  ble connect failed: "_s + kPen + u", "_s + reason + u", retry in 1000 ms\n"_s;
        QCOMPARE(logText().count(first), 1);
        // The number after the x counts the failures in a row: the third has a delay of 4 s, the
        // seventh the capped 30 s.
        QVERIFY(logText().contains(u"  ble connect failed again: "_s + kPen + u" x3, retry in 4000 ms\n"_s));
        QVERIFY(logText().contains(u"  ble connect failed again: "_s + kPen + u" x7, retry in 30000 ms\n"_s));
        // The search text fits both forms of the line, the first and the repeated, so the total
        // equals the number of failures, 7.
        QCOMPARE(logText().count(u"ble connect failed"_s), delays.size());
        // The line about the found device is not repeated for the many later sightings or for the
        // retries, which keeps a failing pen from filling the log.
        QCOMPARE(logText().count(u"  ble scan device: "_s), 1);
    }

    void aFailingPenLeftAloneIsNotTried()
    {
        startScanning();
        m_central->advertise(kPen, u"Scrivio"_s);
        failConnection(kPen, false);
        // Not seen again while waiting: the search goes on when the wait is over.
        m_clock.advance(1s);
        // The delay is over, but there was no sighting during it, so no attempt starts by itself;
        // the next sighting then connects without further delay.
        QCOMPARE(m_central->connects.size(), 1);
        QVERIFY(m_link->scanning());
        m_central->advertise(kPen, u"Scrivio"_s);
        QCOMPARE(m_central->connects.size(), 2);
    }

    void theDelayStartsAgain_data()
    {
        QTest::addColumn<bool>("byTheUser");
        QTest::newRow("after a good connection") << false;
        QTest::newRow("after the user's Connect") << true;
    }
    void theDelayStartsAgain()
    {
        QFETCH(bool, byTheUser);
        startScanning();
        m_central->advertise(kPen, u"Scrivio"_s);
        failConnection(kPen, false);
        // Seen during the wait, the pen is tried again when the second is over. That attempt fails
        // too, which brings the delay to 2 s before the two ways of resetting it are tried.
        m_central->advertise(kPen, u"Scrivio"_s);
        m_clock.advance(1s);
        failConnection(kPen, false);
        QCOMPARE(m_link->retryDelay(), 2s);
        if (byTheUser) {
            m_link->resetScan();
            QCOMPARE(m_link->retryDelay(), 0ms);
            // Tried at once.
            m_central->advertise(kPen, u"Scrivio"_s);
            QCOMPARE(m_central->connects.size(), 3);
        } else {
            m_central->advertise(kPen, u"Scrivio"_s);
            m_clock.advance(2s);
            // The third attempt, which this time succeeds; the good connection is what sets the
            // delay back to zero.
            QCOMPARE(m_central->connects.size(), 3);
            m_central->reportConnection(kPen, true);
            QCOMPARE(lastPublished(), 2);
            QCOMPARE(m_link->retryDelay(), 0ms);
            // A loss is no failure: the pen is connected again at once.
            m_central->reportConnection(kPen, false);
            QCoreApplication::processEvents();
            m_central->advertise(kPen, u"Scrivio"_s);
            QCOMPARE(m_central->connects.size(), 4);
        }
        // One more failure shows that the count was reset as well: the delay is 1 s again and not
        // the 4 s that a third failure in a row would give.
        failConnection(kPen, false);
        QCOMPARE(m_link->retryDelay(), 1s);
        // The wording for a first failure appears twice, before and after the reset. The second
        // failure in a row is logged as "failed again" and does not match this text.
        QCOMPARE(logText().count(u"  ble connect failed: "_s), 2);
    }

    void theOwnerPassesOnTrustAndConfirmsThePenForTyping()
    {
        // Runs the whole chain: the fake stack, the link made by the helper, and the owner that
        // passes on what the helper tells. The owner is created before the helper has a link, and
        // still hears the first connection.
        BLEStateProvider state;
        BLEResultProvider result;
        TypeIntoAppsProvider typing;
        PenLinkOwner owner(&state, &result, &typing);
        QSignalSpy trust(&owner, &PenLinkOwner::trustChanged);
        QList<platform::BleScanRecord> offered;
        connect(&owner, &PenLinkOwner::penOffered, this,
                [&offered](const platform::BleScanRecord &record) { offered.append(record); });
        BLEHelper &helper = BLEHelper::INSTANCE;
        helper.init(timing());
        QTRY_VERIFY(owner.isOpenBLE());
        QCoro::waitFor(helper.ble()->checkBLE());
        m_central->advertise(kPen, u"Scrivio"_s, true);
        m_central->reportConnection(kPen, true);
        QCOMPARE(trust.count(), 1);
        QCOMPARE(owner.connectedPen()->deviceId, kPen);
        QVERIFY(owner.connectedPen()->paired);

        owner.confirmPenForTyping();
        // The pen was taken by an automatic search and so was stored unconfirmed. Confirming it
        // changes that one field and is announced once; a repeated call finds nothing to change.
        QCOMPARE(trustedPen(), (TrustedPen{kPen, u"Scrivio"_s, true}));
        QCOMPARE(trust.count(), 2);
        owner.confirmPenForTyping();
        QCOMPARE(trust.count(), 2);

        m_central->advertise(kOtherPen, u"Scrivio"_s);
        QCOMPARE(offered.size(), 1);
        owner.usePen(offered.first());
        QCOMPARE(m_central->connects.last(), kOtherPen);
        // The running total so far: 1 for the first connection, 2 for the confirmation, 3 for the
        // switch to the other pen. Forgetting it below makes 4.
        QCOMPARE(trust.count(), 3);
        owner.forgetPen();
        QVERIFY(!trustedPen());
        QCOMPARE(trust.count(), 4);
        QVERIFY(!owner.connectedPen());
        // Nothing remembered, nothing to confirm.
        owner.confirmPenForTyping();
        QVERIFY(!trustedPen());
        QCOMPARE(trust.count(), 4);
        // The helper is a static object that outlives this test, so its link has to go before the
        // owner and the fake stack it was set up with.
        helper.dispose();
    }

    void disposeLetsGoOfThePen()
    {
        connectPen();
        m_link->dispose();
        QCOMPARE(m_central->notificationSwitches.last().mode, BleNotificationMode::Disabled);
        QCOMPARE(m_central->disconnects, QStringList{kPen});
        // With the handlers removed, the stack has no way left to call into a link that has been
        // disposed.
        QVERIFY(!m_central->availabilityHandler && !m_central->valueHandler);

        createLink();
        QTRY_COMPARE(m_link->availability(), 5);
        m_link->dispose();
        // This second link had no pen, so disposing it asks for no disconnection; the one counted
        // is from the first link.
        QVERIFY(m_central->disconnects.size() == 1);
    }

    void aFrameFromThePenIsJoinedInTheLanguageTheLinkIsTold()
    {
        connectPen();
        // In Japanese the text is joined as it is, so the spaces around "Hi" survive; in en-US
        // they would be trimmed.
        m_link->setScanLanguage(u"ja-JP"_s);
        QCOMPARE(m_link->langId(), u"ja-JP"_s);
        for (const QByteArray &notification : {kStart, QByteArray(" Hi "), kEnd})
            m_central->notify(kPen, notification);
        QCOMPARE(scansReceived(), QStringList{u" Hi "_s});
        // The frame's lines come between the link's own, notification by notification.
        const QString received = u"ble receiver: "_s + kPen + u", 00002a37-0000-1000-8000-00805f9b34fb"_s;
        const QString fromPen = u"ble receiver "_s + kPen + u": true, 00002a37-0000-1000-8000-00805f9b34fb:true"_s;
        // Twelve entries: one for the language, four for the start marker, three for the text and
        // four for the end marker. For each notification the link logs its device and
        // characteristic first, and the reader's entries follow.
        const QStringList logged{u"ble update langId:ja-JP"_s,
                                 received,
                                 fromPen,
                                 u"ble handle: true, false"_s,
                                 u"ble handle receiver data start"_s,
                                 received,
                                 fromPen,
                                 u"ble handle: false, false"_s,
                                 received,
                                 fromPen,
                                 u"ble handle: false, true"_s,
                                 u"ble handle receiver data end: Hi , langId:ja-JP"_s};
        QCOMPARE(lastLogged(logged.size()), logged);
    }

    void aFrameEndsWithItsConnection_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("adapterOff");
        QTest::newRow("the pen reconnects") << kPen << false;
        QTest::newRow("another pen connects") << kOtherPen << false;
        QTest::newRow("Bluetooth off and on") << kPen << true;
    }
    void aFrameEndsWithItsConnection()
    {
        QFETCH(QString, next);
        QFETCH(bool, adapterOff);
        connectPen();
        if (next != kPen)
            QVERIFY(TrustedPen::forget()); // a profile that trusts no pen yet takes the next one
        // Leaves a frame open: a start marker and some text, but no end marker before the
        // connection goes.
        m_central->notify(kPen, kStart);
        m_central->notify(kPen, "before the drop");
        if (adapterOff) {
            m_central->reportAvailability(BleAvailability::Off);
            m_central->reportAvailability(BleAvailability::On);
        } else {
            m_central->reportConnection(kPen, false);
        }
        reconnect(next);
        m_central->notify(next, kEnd);
        // The new connection sends nothing but an end marker, which delivers an empty scan. Any
        // text in it would be a remainder from the connection before.
        QCOMPARE(scansReceived(), QStringList{QString()});
        QVERIFY(!logText().contains(u"before the drop"_s));
    }

    void notificationsFromElsewhereAreDropped()
    {
        connectPen();
        m_central->notify(u"11:22:33:44:55:66"_s, kStart);
        // The right pen but the wrong characteristic. Both must match for a notification to reach
        // the reader.
        m_central->notify(kPen, kStart, u"00002a38-0000-1000-8000-00805f9b34fb"_s);
        m_central->notify(kPen, "x");
        // An end marker from another device must not close the pen's frame, so there is no scan
        // until the pen sends its own.
        m_central->notify(u"11:22:33:44:55:66"_s, kEnd);
        QVERIFY(scansReceived().isEmpty());
        m_central->notify(kPen, kEnd);
        QCOMPARE(scansReceived(), QStringList{u"x "_s});
        QVERIFY(logText().contains(
            u"  ble receiver 11:22:33:44:55:66: false, 00002a37-0000-1000-8000-00805f9b34fb:true\n"_s));
    }

    void languageCommandsAreWrittenInChunks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("chunks");
        // A write carries at most 20 bytes, so 41 bytes go out as 20, 20 and 1.
        QTest::newRow("41 bytes") << QString(41, u'x') << QList<int>{20, 20, 1};
        QTest::newRow("command") << u"langId:ja-JP"_s << QList<int>{12};
        // The text is cut by bytes and not by characters: ten characters of 3 bytes make 30 bytes,
        // sent as 20 and 10. The seventh character is split between the two writes, which does no
        // harm because the joined bytes are the same.
        QTest::newRow("multi-byte text") << QString(10, u'語') << QList<int>{20, 10};
        // Nothing is written for an empty text, yet sending it still counts as a success.
        QTest::newRow("empty") << QString() << QList<int>{};
    }
    void languageCommandsAreWrittenInChunks()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, chunks);
        connectPen();
        // The app tells the link the language, then sends the pen its command.
        const bool command = text.startsWith(pen_protocol::kLanguageCommandPrefix);
        // The language is what follows the prefix, ja-JP in the one row that holds a command. In
        // the other rows the link keeps en-US.
        if (command)
            m_link->setScanLanguage(text.sliced(pen_protocol::kLanguageCommandPrefix.size()));
        QVERIFY(QCoro::waitFor(m_link->sendData(text)));
        QList<int> written;
        QByteArray bytes;
        for (const auto &write : std::as_const(m_central->writes)) {
            written.append(int(write.value.size()));
            bytes += write.value;
            QCOMPARE(write.deviceId, kPen);
            QCOMPARE(write.characteristicUuid, u"00002a37-0000-1000-8000-00805f9b34fb"_s);
        }
        QCOMPARE(written, chunks);
        QCOMPARE(bytes, text.toUtf8());
        QVERIFY(logText().contains(u"  ble send data:"_s + text + u" success"_s));
        // Sending reads no language out of the command: it is told once, by setScanLanguage.
        QCOMPARE(logText().count(u"  ble update langId:"_s), command ? 1 : 0);
        QCOMPARE(m_link->langId(), command ? u"ja-JP"_s : u"en-US"_s);
    }

    void aFailedChunkStopsTheCommand()
    {
        connectPen();
        // The number counts from zero, so it is the second write that fails. The 50 bytes would
        // need three; the failed write is still recorded, which gives 2, and the third is not
        // attempted.
        m_central->failWriteNumber = 1;
        QVERIFY(!QCoro::waitFor(m_link->sendData(QString(50, u'x'))));
        QCOMPARE(m_central->writes.size(), 2);
        QVERIFY(logText().contains(u"' error:write rejected"_s));
    }

    void theLanguageIsRememberedEvenWhenItCannotBeSent()
    {
        createLink();
        // The adapter is on but no pen is connected, so sending fails without a write. The
        // language is kept all the same, because setting it does not depend on a connection.
        QTRY_COMPARE(m_link->availability(), 5);
        m_link->setScanLanguage(u"ko-KR"_s);
        QVERIFY(!QCoro::waitFor(m_link->sendData(u"langId:ko-KR"_s)));
        QCOMPARE(m_link->langId(), u"ko-KR"_s);
        QVERIFY(m_central->writes.isEmpty());
        QVERIFY(logText().contains(u"  ble update langId:ko-KR"_s));
    }

    void theFacadeIsSafeWithoutALink()
    {
        BLEHelper &helper = BLEHelper::INSTANCE;
        // The helper is shared by the tests of this program, so a link left in it is removed
        // first. The calls that follow then run with no link at all.
        helper.dispose();
        QVERIFY(!QCoro::waitFor(helper.sendData(u"langId:en-US"_s)));
        QVERIFY(!helper.isOpenBLE());
        helper.checkBLE();
        helper.resetScan();
        helper.setScanLanguage(u"ja-JP"_s);
        helper.dispose();
        // The remembered pen is still the user's to replace or forget.
        QSignalSpy trust(&helper, &BLEHelper::trustChanged);
        QVERIFY(!helper.connectedPen());
        helper.usePen({kOtherPen, u"Scrivio"_s, false});
        // The pen comes out confirmed because the user picked it; the false passed in the record
        // is its pairing, which is a separate matter.
        QCOMPARE(trustedPen(), (TrustedPen{kOtherPen, u"Scrivio"_s, true}));
        helper.forgetPen();
        QVERIFY(!trustedPen());
        helper.forgetPen();
        // One change for the pen picked and one for forgetting it. Forgetting again, with nothing
        // stored, is not announced.
        QCOMPARE(trust.count(), 2);

        helper.init(timing());
        // Having a link is not enough: Bluetooth counts as open only after the adapter's first
        // report, which needs the event loop and is waited for below.
        QVERIFY(!helper.isOpenBLE());
        helper.setScanLanguage(u"ja-JP"_s);
        // The cast relies on the helper having created this kind of link; it is needed to reach
        // langId().
        QCOMPARE(static_cast<WindowsBle2 *>(helper.ble())->langId(), u"ja-JP"_s);
        // It passes on what its link tells.
        QSignalSpy published(&helper, &BLEHelper::statePublished);
        QTRY_VERIFY(helper.isOpenBLE());
        QCOMPARE(published.count(), 1);
        QCOMPARE(published.first().first().value<ConnectionState>(), NotConnected);
        helper.dispose();
        QVERIFY(!helper.ble());
        QVERIFY(!helper.isOpenBLE());
    }

private:
    // Keeps the product's durations and replaces only the source of ticks, so waits pass when the
    // test moves m_clock and in no real time.
    PenLinkTiming timing() const
    {
        PenLinkTiming timing;
        timing.makeTicker = m_clock.tickers();
        return timing;
    }

    void createLink()
    {
        // The old spies go before their link is replaced. The new ones are attached right after
        // construction, early enough for the first adapter report, as that is delivered later
        // through the event loop.
        m_told.reset();
        m_link = std::make_unique<WindowsBle2>(timing());
        m_told.emplace(m_link.get());
    }

    // The usual starting point of a test: a new link, the adapter reported as on, and a scan
    // started by one check. A failed check in a helper like this returns only from the helper, so
    // the calling test runs on and may fail a second time further down.
    void startScanning()
    {
        createLink();
        QTRY_COMPARE(m_link->availability(), 5);
        QCoro::waitFor(m_link->checkBLE());
        QVERIFY(m_link->scanning());
    }

    // After a loss: the pen (or another) is found by the search that followed and connected.
    void reconnect(const QString &deviceId)
    {
        // The search must already be running: this helper starts none, so it also proves that the
        // link resumed scanning by itself.
        QVERIFY(m_link->scanning());
        QCoreApplication::processEvents(); // the availability report a restart brings
        m_central->advertise(deviceId, u"Scrivio"_s);
        QCOMPARE(m_central->connects.last(), deviceId);
        m_central->reportConnection(deviceId, true);
        QCOMPARE(lastPublished(), 2);
    }

    // The connection attempt to deviceId fails: refused by the stack, or never answered.
    void failConnection(const QString &deviceId, bool timesOut)
    {
        // Makes sure that an attempt to this very device was the latest one. Otherwise the failure
        // played below would concern nothing the link is waiting for.
        QCOMPARE(m_central->connects.last(), deviceId);
        if (timesOut) {
            // Counts on the attempt having started at the clock's present time, so that the whole
            // timeout passes in one step and not a tick more.
            m_clock.advance(kCommandTimeout);
        } else {
            m_central->reportConnection(deviceId, false);
            QCoreApplication::processEvents(); // the availability report of the restart
        }
        QCOMPARE(lastPublished(), 0);
        QVERIFY(m_link->scanning());
    }

    static void rememberPen(const QString &deviceId, const QString &name)
    {
        // Goes past the link, so no trust change is signalled, and stores the pen as not confirmed
        // by the user.
        QVERIFY(TrustedPen::remember({deviceId, name, false}));
    }
    static std::optional<TrustedPen> trustedPen() { return TrustedPen::load(); }

    // Ends with the connection reported but does not check the resulting state: it also serves
    // tests in which the discovery fails and the link stays at connecting.
    void connectPen()
    {
        startScanning();
        m_central->advertise(kPen, u"Scrivio"_s);
        QCOMPARE(m_central->connects, QStringList{kPen});
        m_central->reportConnection(kPen, true);
    }

    QString logText() const { return test::todaysLogText(m_documents->path()); }
    QStringList lastLogged(qsizetype count) const { return test::lastLogEntries(m_documents->path(), count); }

    // What the link told through its signals.
    struct Told {
        // Must be built right after the link, since a signal sent earlier is lost. Offers are
        // recorded through a function that holds this object's address, so the object has to stay
        // where it was made; m_told builds it in place.
        explicit Told(BLEAbs *link)
            : published(link, &BLEAbs::statePublished)
            , scans(link, &BLEAbs::scanReceived)
            , notices(link, &BLEAbs::noticeRaised)
            , trust(link, &BLEAbs::trustChanged)
        {
            QObject::connect(link, &BLEAbs::penOffered, &context,
                             [this](const platform::BleScanRecord &record) { offered.append(record); });
        }
        QSignalSpy published;
        QSignalSpy scans;
        QSignalSpy notices;
        QSignalSpy trust;
        QList<platform::BleScanRecord> offered;
        // Receiver of the connection that fills the list of offers. Declared last, it is destroyed
        // first, which ends the connection while the list still exists.
        QObject context;
    };
    // The state last published; NotReported before the first.
    ConnectionState lastPublished() const
    {
        return m_told->published.isEmpty() ? NotReported : m_told->published.last().first().value<ConnectionState>();
    }
    QStringList scansReceived() const
    {
        QStringList texts;
        for (const QList<QVariant> &scan : m_told->scans)
            texts.append(scan.first().toString());
        return texts;
    }
    Notices noticesRaised() const
    {
        Notices told;
        for (const QList<QVariant> &notice : m_told->notices)
            told.append(notice.first().value<Notice>());
        return told;
    }

    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_documents;
    std::shared_ptr<test::FakeBleCentral> m_central;
    test::ManualClock m_clock;
    std::unique_ptr<WindowsBle2> m_link;
    // Declared after the link, and the link after the clock, so that on destruction the spies go
    // first, then the link, and the clock whose tickers it uses outlasts both.
    std::optional<Told> m_told;
};

QTEST_MAIN(TestPenLink)
#include "test_pen_link.moc"
