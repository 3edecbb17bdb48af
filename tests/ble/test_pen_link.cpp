#include "fake_ble_central.h"
#include "fakes.h"
#include "log_reader.h"
#include "manual_clock.h"
#include "registry_scope.h"
#include "utils/ble/ble_helper.h"
#include "utils/ble/pen_protocol.h"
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
    void init()
    {
        QVERIFY(m_documents.emplace().isValid());
        m_registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(m_documents->path()));
        m_central = m_registry.add<platform::BleCentral>(std::make_shared<test::FakeBleCentral>());
        m_clock = test::ManualClock();
    }
    void cleanup()
    {
        m_told.reset();
        m_link.reset();
    }

    void availabilityReports_data()
    {
        QTest::addColumn<BleAvailability>("report");
        QTest::addColumn<int>("availability");
        QTest::addColumn<int>("published");
        QTest::addColumn<Notices>("notices");
        QTest::newRow("on") << BleAvailability::On << 5 << 0 << Notices{};
        QTest::newRow("off") << BleAvailability::Off << 4 << 0 << Notices{Notice::BluetoothOff};
        QTest::newRow("unsupported") << BleAvailability::Unsupported << 3 << 3 << Notices{Notice::BluetoothUnavailable};
        QTest::newRow("unknown") << BleAvailability::Unknown << 3 << 3 << Notices{Notice::BluetoothUnavailable};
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
        QCoro::waitFor(m_link->checkBLE());
        QCOMPARE(m_central->scansStarted.size(), 1);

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
        QTest::newRow("no services") << QList<platform::BleService>{} << false;
        QTest::newRow("no pen service") << QList<platform::BleService>{battery} << false;
        const platform::BleService deniedGap{u"00001800-0000-1000-8000-00805f9b34fb"_s, {}, u"access denied"_s};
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
        m_central->hold(Call::Discover);
        m_central->advertise(kPen, u"Scrivio"_s);
        if (!foundConnected)
            m_central->reportConnection(kPen, true);
        QCOMPARE(m_central->waiting(Call::Discover), 1);

        m_central->deviceStates.remove(kPen);
        m_central->reportConnection(kPen, false);
        QCOMPARE(lastPublished(), 0);
        if (discoveryFails)
            m_central->services = Services::failure(u"disconnected"_s);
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
        m_central->reportConnection(u"11:22:33:44:55:66"_s, false);
        QCOMPARE(lastPublished(), 2);

        m_central->reportConnection(kPen, false);
        QCOMPARE(lastPublished(), 0);
        QCOMPARE(m_link->connectState(), 0);
        // Restarted: the link registered again and scans without anyone asking.
        QVERIFY(m_central->availabilityHandler);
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
            m_central->adapter = BleAvailability::Off;
            m_central->reportConnection(kPen, false);
            QCoreApplication::processEvents(); // the availability report of the restart
        }
        m_central->reportAvailability(BleAvailability::Off);
        QCOMPARE(lastPublished(), 0);
        QVERIFY(!m_link->scanning());
        const qsizetype scans = m_central->scansStarted.size();

        m_central->reportAvailability(BleAvailability::On);
        QVERIFY(m_link->scanning());
        QCOMPARE(m_central->scansStarted.size(), scans + 1);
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
        m_central->connectionHandler = [link = m_central->connectionHandler, captures,
                                        &seen](const QString &deviceId, bool connected, const QString &error) {
            link(deviceId, connected, error);
            for (const QString &text : captures)
                seen += text.size();
        };
        m_central->reportConnection(kPen, false);
        QCOMPARE(seen, expected);
        QCOMPARE(lastPublished(), 0);
        QVERIFY(m_central->connectionHandler);
        QVERIFY(m_link->scanning());
    }

    void aDisconnectionWhileBluetoothIsNotOnChangesNothing()
    {
        connectPen();
        m_central->reportAvailability(BleAvailability::Unsupported);
        m_central->reportConnection(kPen, false);
        QCOMPARE(m_central->scansStarted.size(), 1);
        QVERIFY(!logText().contains(u"ble device disconnected"_s));
    }

    void aScanThatFindsNothingEndsAfterFifteenTicks()
    {
        startScanning();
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
        QVERIFY(logText().contains(u"  ble scan timeout: 0, count:14\n"_s));
        QVERIFY(logText().contains(u"  ble scan timeout: 0, count:0\n"_s));
    }

    void resetScanPublishesOnlyFromZero_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("published");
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
        QCOMPARE(m_link->connectState(), connectState);
        QCOMPARE(m_link->scanning(), scanning);
        QVERIFY(logText().contains(u"  reset scan %1, "_s.arg(shown)));
    }

    void resetScanRestartsARunningCountdown()
    {
        startScanning();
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
        m_clock.advance(1ms);
        QCOMPARE(lastPublished(), 0);
        QCOMPARE(m_central->disconnects, QStringList{kPen});
        QTRY_COMPARE(m_central->scansStarted.size(), 2);
        QVERIFY(logText().contains(u"  ble connect device timeout:"_s + kPen));
    }

    void disposeLetsGoOfThePen()
    {
        connectPen();
        m_link->dispose();
        QCOMPARE(m_central->notificationSwitches.last().mode, BleNotificationMode::Disabled);
        QCOMPARE(m_central->disconnects, QStringList{kPen});
        QVERIFY(!m_central->availabilityHandler && !m_central->valueHandler);

        createLink();
        QTRY_COMPARE(m_link->availability(), 5);
        m_link->dispose();
        QVERIFY(m_central->disconnects.size() == 1);
    }

    void aFrameFromThePenIsJoinedInTheLanguageTheLinkIsTold()
    {
        connectPen();
        m_link->setScanLanguage(u"ja-JP"_s);
        QCOMPARE(m_link->langId(), u"ja-JP"_s);
        for (const QByteArray &notification : {kStart, QByteArray(" Hi "), kEnd})
            m_central->notify(kPen, notification);
        QCOMPARE(scansReceived(), QStringList{u" Hi "_s});
        // The frame's lines come between the link's own, notification by notification.
        const QString received = u"ble receiver: "_s + kPen + u", 00002a37-0000-1000-8000-00805f9b34fb"_s;
        const QString fromPen = u"ble receiver "_s + kPen + u": true, 00002a37-0000-1000-8000-00805f9b34fb:true"_s;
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
        QCOMPARE(scansReceived(), QStringList{QString()});
        QVERIFY(!logText().contains(u"before the drop"_s));
    }

    void notificationsFromElsewhereAreDropped()
    {
        connectPen();
        m_central->notify(u"11:22:33:44:55:66"_s, kStart);
        m_central->notify(kPen, kStart, u"00002a38-0000-1000-8000-00805f9b34fb"_s);
        m_central->notify(kPen, "x");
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
        QTest::newRow("41 bytes") << QString(41, u'x') << QList<int>{20, 20, 1};
        QTest::newRow("command") << u"langId:ja-JP"_s << QList<int>{12};
        QTest::newRow("multi-byte text") << QString(10, u'語') << QList<int>{20, 10};
        QTest::newRow("empty") << QString() << QList<int>{};
    }
    void languageCommandsAreWrittenInChunks()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, chunks);
        connectPen();
        // The app tells the link the language, then sends the pen its command.
        const bool command = text.startsWith(pen_protocol::kLanguageCommandPrefix);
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
        m_central->failWriteNumber = 1;
        QVERIFY(!QCoro::waitFor(m_link->sendData(QString(50, u'x'))));
        QCOMPARE(m_central->writes.size(), 2);
        QVERIFY(logText().contains(u"' error:write rejected"_s));
    }

    void theLanguageIsRememberedEvenWhenItCannotBeSent()
    {
        createLink();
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
        helper.dispose();
        QVERIFY(!QCoro::waitFor(helper.sendData(u"langId:en-US"_s)));
        QVERIFY(!helper.isOpenBLE());
        helper.checkBLE();
        helper.resetScan();
        helper.setScanLanguage(u"ja-JP"_s);
        helper.dispose();

        helper.init(timing());
        QVERIFY(!helper.isOpenBLE());
        helper.setScanLanguage(u"ja-JP"_s);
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
    PenLinkTiming timing() const
    {
        PenLinkTiming timing;
        timing.makeTicker = m_clock.tickers();
        return timing;
    }

    void createLink()
    {
        m_told.reset();
        m_link = std::make_unique<WindowsBle2>(timing());
        m_told.emplace(m_link.get());
    }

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
        QVERIFY(m_link->scanning());
        QCoreApplication::processEvents(); // the availability report a restart brings
        m_central->advertise(deviceId, u"Scrivio"_s);
        QCOMPARE(m_central->connects.last(), deviceId);
        m_central->reportConnection(deviceId, true);
        QCOMPARE(lastPublished(), 2);
    }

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
        explicit Told(BLEAbs *link)
            : published(link, &BLEAbs::statePublished)
            , scans(link, &BLEAbs::scanReceived)
            , notices(link, &BLEAbs::noticeRaised)
        {
        }
        QSignalSpy published;
        QSignalSpy scans;
        QSignalSpy notices;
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
    std::optional<Told> m_told;
};

QTEST_MAIN(TestPenLink)
#include "test_pen_link.moc"
