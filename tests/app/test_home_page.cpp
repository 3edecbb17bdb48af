#include "fake_ble_central.h"
#include "fake_text_to_speech.h"
#include "fakes.h"
#include "log_reader.h"
#include "my_app.h"
#include "navigation/navigator.h"
#include "page/ble_scan_page.h"
#include "page/home_bottom_nav_widget.h"
#include "page/home_page.h"
#include "page/land_page.h"
#include "page/my_frame_widget.h"
#include "page/speech_controller.h"
#include "registry_scope.h"
#include "scrivio/file_asset_bundle.h"
#include "services/qt_preference_store.h"
#include "state/ble_result_provider.h"
#include "state/ble_state_provider.h"
#include "state/language_provider.h"
#include "utils/ble/ble_helper.h"
#include "utils/shared_pre_utils.h"
#include "widgets/scanned_text_area.h"
#include "widgets/tap_row.h"
#include "widgets/toast_overlay.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace scrivio;

class TestHomePage : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_folder.emplace().isValid());
        m_registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(m_folder->path()));
        m_registry.add<platform::AssetBundle>(
            std::make_shared<FileAssetBundle>(QStringLiteral(SCRIVIO_TEST_ASSETS_ROOT)));
        m_registry.add<platform::PreferenceStore>(std::shared_ptr<platform::PreferenceStore>(
            QtPreferenceStore::openFile(m_folder->filePath(u"settings.ini"_s))));
        m_launcher = m_registry.add<platform::UrlLauncher>(std::make_shared<test::FakeUrlLauncher>());
        m_central = m_registry.add<platform::BleCentral>(std::make_shared<test::FakeBleCentral>());
        m_tts = m_registry.add<platform::TextToSpeech>(std::make_shared<test::FakeTextToSpeech>());
        m_tts->voiceList = {{u"Anna"_s, u"de-DE"_s}, {u"Zira Desktop"_s, u"en-US"_s}};
    }
    void cleanup() { m_app.reset(); }

    void permissionsComeBeforeTheBluetoothCheck_data()
    {
        using platform::PermissionStatus;
        QTest::addColumn<PermissionStatus>("current");
        QTest::addColumn<QList<PermissionStatus>>("answers");
        QTest::addColumn<bool>("checks");
        QTest::newRow("granted") << PermissionStatus::Granted << QList<PermissionStatus>{} << true;
        QTest::newRow("granted on request")
            << PermissionStatus::Denied << QList{PermissionStatus::Granted, PermissionStatus::Granted} << true;
        QTest::newRow("denied") << PermissionStatus::Denied
                                << QList{PermissionStatus::Granted, PermissionStatus::Denied} << false;
        QTest::newRow("refused for good")
            << PermissionStatus::Denied << QList{PermissionStatus::PermanentlyDenied, PermissionStatus::Granted}
            << true;
    }
    void permissionsComeBeforeTheBluetoothCheck()
    {
        QFETCH(platform::PermissionStatus, current);
        QFETCH(QList<platform::PermissionStatus>, answers);
        QFETCH(bool, checks);
        auto permissions = m_registry.add<platform::Permissions>(std::make_shared<test::FakePermissions>());
        permissions->current = current;
        permissions->requestAnswers = answers;
        openHome();
        QCOMPARE(permissions->requests, answers.isEmpty() ? 0 : 1);
        if (checks) {
            QTRY_VERIFY(m_central->scansStarted.size() == 1);
            QVERIFY(logText().contains(u"  ble check state:"_s));
        } else {
            // The toast ends the permission check: the pen link was never asked to look.
            QTRY_COMPARE(toast(), u"Please enable Bluetooth and location permissions"_s);
            const QString log = logText();
            QVERIFY(log.contains(u"  show toast:Please enable Bluetooth and location permissions"_s));
            QVERIFY(!log.contains(u"  ble check state:"_s));
            QVERIFY(m_central->scansStarted.isEmpty());
        }
    }

    void theConnectionRowFollowsThePen()
    {
        openHome();
        QVERIFY(findChild<QPushButton>(u"connectButton"_s)->isVisible());
        QCOMPARE(findChild<QLabel>(u"connectionText"_s)->text(), u"Not connected"_s);

        m_central->advertise(u"pen"_s, u"Scrivio"_s);
        m_central->reportConnection(u"pen"_s, true);
        QTRY_COMPARE(m_app->bleStateProvider()->state(), 2);
        QVERIFY(!findChild<QPushButton>(u"connectButton"_s)->isVisible());
        QCOMPARE(findChild<QLabel>(u"connectionText"_s)->text(), u"Connected"_s);
        // The scan language goes to the pen when connected, and again on every rebuild.
        QTRY_VERIFY(!m_central->writes.isEmpty());
        QCOMPARE(m_central->writes.last().value, QByteArray("langId:en-US"));
        const auto writes = m_central->writes.size();
        m_tts->onStart();
        QTRY_VERIFY(m_central->writes.size() > writes);
    }

    void everyRebuildOfTheConnectionRowSendsTheScanLanguageOnce_data()
    {
        QTest::addColumn<QString>("rebuild");
        QTest::newRow("speech starts") << u"speech"_s;
        QTest::newRow("interface language changes") << u"language"_s;
        QTest::newRow("the connection state is published again") << u"state"_s;
    }
    void everyRebuildOfTheConnectionRowSendsTheScanLanguageOnce()
    {
        QFETCH(QString, rebuild);
        openHome();
        m_central->advertise(u"pen"_s, u"Scrivio"_s);
        m_central->reportConnection(u"pen"_s, true);
        QCOMPARE(m_app->bleStateProvider()->state(), Connected);
        const auto writes = m_central->writes.size();
        if (rebuild == u"speech"_s)
            m_tts->onStart();
        else if (rebuild == u"language"_s)
            m_app->languageProvider()->changeLanguage(u"de"_s);
        else
            BLEHelper::INSTANCE.checkBLE();
        QCOMPARE(m_central->writes.size(), writes + 1);
        QCOMPARE(m_central->writes.last().value, QByteArray("langId:en-US"));
    }

    void aScanFromThePenLandsInTheScannedText()
    {
        openHome();
        m_central->advertise(u"pen"_s, u"Scrivio"_s);
        m_central->reportConnection(u"pen"_s, true);
        QCOMPARE(m_app->bleStateProvider()->state(), Connected);
        m_app->bleResultProvider()->updateState(u"Earlier. "_s);
        for (const QByteArray &notification : {QByteArray("[START]"), QByteArray("Hello"), QByteArray("[END]")})
            m_central->notify(u"pen"_s, notification);
        QCOMPARE(m_app->bleResultProvider()->text(), u"Earlier. Hello "_s);
        QCOMPARE(findChild<ScannedTextArea>(u"scannedText"_s)->toPlainText(), u"Earlier. Hello "_s);
    }

    void thePensNoticesAreToastsInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("toastShown");
        QTest::addColumn<QString>("loggedBefore"); // the pen link's line just before the toast's
        QTest::newRow("Bluetooth off") << u"off"_s << u"en"_s << u"Please turn on Bluetooth"_s << u"ble is turn off"_s;
        QTest::newRow("Bluetooth off, German")
            << u"off"_s << u"de"_s << u"Bitte schalten Sie den Bluetooth-Schalter ein"_s << u"ble is turn off"_s;
        QTest::newRow("Bluetooth unavailable, German")
            << u"unsupported"_s << u"de"_s << u"Bluetooth ist nicht verfügbar"_s
            << u"ble is not available: unsupported"_s;
        QTest::newRow("pen connected, German")
            << u"connected"_s << u"de"_s << u"Bluetooth ist verbunden"_s << u"ble connected device: Scrivio, pen, 1"_s;
    }
    void thePensNoticesAreToastsInTheInterfaceLanguage()
    {
        QFETCH(QString, event);
        QFETCH(QString, language);
        QFETCH(QString, toastShown);
        QFETCH(QString, loggedBefore);
        openHome();
        m_app->languageProvider()->changeLanguage(language);
        if (event == u"connected"_s) {
            m_central->advertise(u"pen"_s, u"Scrivio"_s);
            m_central->reportConnection(u"pen"_s, true);
        } else {
            m_central->reportAvailability(event == u"off"_s ? platform::BleAvailability::Off
                                                            : platform::BleAvailability::Unsupported);
        }
        QCOMPARE(toast(), toastShown);
        const QStringList lines = logText().split(u'\n');
        const auto toastLine = std::find_if(lines.begin(), lines.end(), [&](const QString &line) {
            return line.endsWith(u"  show toast:"_s + toastShown);
        });
        QVERIFY(toastLine != lines.begin() && toastLine != lines.end());
        QVERIFY2(std::prev(toastLine)->endsWith(u"  "_s + loggedBefore), qPrintable(*std::prev(toastLine)));
    }

    void languagesOnAFirstStart()
    {
        openHome();
        QCOMPARE(home()->scanLanguage().name, u"English(US)"_s);
        QCOMPARE(home()->speech()->synthesisLanguage().id, u"en-US"_s);
        // The stored (default) name stays: the voices offer en-US.
        QCOMPARE(home()->speech()->synthesisLanguage().name, u"English(US)"_s);
        QCOMPARE(home()->speech()->voices().first().locale, u"de-DE"_s); // sorted by locale
    }

    // The first voice is named as the language list names it.
    void aSpeechLanguageWithoutVoiceFallsBackToTheFirstVoice_data()
    {
        QTest::addColumn<QString>("voiceName");
        QTest::newRow("plain") << u"Anna"_s;
        QTest::newRow("Desktop") << u"Anna Desktop"_s;
        QTest::newRow("network") << u"Anna-network"_s;
    }
    void aSpeechLanguageWithoutVoiceFallsBackToTheFirstVoice()
    {
        QFETCH(QString, voiceName);
        m_tts->voiceList.first().name = voiceName;
        SharedPreUtils::setSynthesisLanguage(u"{\"langId\":\"ja-JP\",\"langName\":\"Japanese Haruka\"}"_s);
        SharedPreUtils::setScanLanguage(u"{\"langId\":\"ko-KR\",\"langName\":\"Korean\"}"_s);
        openHome();
        QCOMPARE(home()->scanLanguage().id, u"ko-KR"_s);
        QCOMPARE(home()->speech()->synthesisLanguage().id, u"de-DE"_s);
        QCOMPARE(home()->speech()->synthesisLanguage().name, u"German Anna"_s);
        QCOMPARE(SharedPreUtils::getSynthesisLanguage(), u"{\"langId\":\"de-DE\",\"langName\":\"German Anna\"}"_s);
    }

    void aScanLanguageChosenWhileTheVoicesLoadStays()
    {
        SharedPreUtils::setScanLanguage(u"{\"langId\":\"ko-KR\",\"langName\":\"Korean\"}"_s);
        m_tts->voicesGate.hold();
        m_app.emplace(AppOptions{1ms});
        m_app->show();
        QTRY_VERIFY(home());
        QTRY_COMPARE(m_tts->voicesGate.waiting(), 1);
        QCOMPARE(home()->scanLanguage().id, u"ko-KR"_s);
        // The adapter's first report (0 published) comes before the pen, or it would reset it.
        QTRY_COMPARE(m_app->bleStateProvider()->state(), 0);
        m_central->advertise(u"pen"_s, u"Scrivio"_s);
        m_central->reportConnection(u"pen"_s, true);
        QTRY_COMPARE(m_app->bleStateProvider()->state(), 2);

        home()->_openScanLanguagePage();
        auto *list = qobject_cast<LandPage *>(m_app->navigator()->top());
        QVERIFY(list);
        QTRY_VERIFY(!list->findChildren<TapRow *>().isEmpty()); // the rows load after the first frame
        list->_clickLanguageItem(0);
        QTRY_VERIFY(home() && home()->scanLanguage().id != u"ko-KR"_s);
        const QString chosen = home()->scanLanguage().id;

        m_tts->voicesGate.open();
        QTRY_VERIFY(!home()->speech()->synthesisLanguage().name.isEmpty());
        QCOMPARE(home()->scanLanguage().id, chosen);
        QCOMPARE(m_central->writes.last().value, (u"langId:"_s + chosen).toUtf8());
    }

    void withoutVoicesReadAloudOnlyLogs()
    {
        m_tts->voiceList.clear();
        openHome();
        QCOMPARE(home()->speech()->synthesisLanguage().name, u"N/A"_s);
        m_app->bleResultProvider()->updateState(u"Text"_s);
        findChild<QToolButton>(u"readAloudButton"_s)->click();
        QVERIFY(!m_tts->requests.contains(u"speak Text"_s));
    }

    void copyAndClear()
    {
        openHome();
        findChild<QToolButton>(u"copyButton"_s)->click();
        QCOMPARE(toast(), u"Cannot be empty!"_s);
        findChild<QToolButton>(u"clearButton"_s)->click();
        QCOMPARE(toast(), u"Cannot be empty!"_s);

        m_app->bleResultProvider()->updateState(u"Scanned text "_s);
        findChild<QToolButton>(u"copyButton"_s)->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Scanned text "_s);
        QCOMPARE(toast(), u"Copy Successfully!"_s);

        m_tts->onStart();
        findChild<QToolButton>(u"clearButton"_s)->click();
        QCOMPARE(m_app->bleResultProvider()->text(), QString());
        QCOMPARE(toast(), u"Successfully cleared!"_s);
        QVERIFY(m_tts->requests.contains(u"stop"_s));

        // One mis-click must not lose the session: Clear is one edit that Ctrl+Z takes back.
        auto *area = findChild<ScannedTextArea>(u"scannedText"_s);
        area->setFocus();
        QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_app->bleResultProvider()->text(), u"Scanned text "_s);
    }

    void editsStopPausedSpeechOnly_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("emptied");
        QTest::addColumn<bool>("stops");
        QTest::newRow("typing while playing") << false << false << false;
        QTest::newRow("typing while paused") << true << false << true;
        QTest::newRow("emptied while playing") << false << true << true;
    }
    void editsStopPausedSpeechOnly()
    {
        QFETCH(bool, paused);
        QFETCH(bool, emptied);
        QFETCH(bool, stops);
        openHome();
        m_app->bleResultProvider()->updateState(u"x"_s);
        m_tts->onStart();
        if (paused)
            m_tts->onPause();
        m_tts->requests.clear();
        auto *area = findChild<ScannedTextArea>(u"scannedText"_s);
        area->moveCursor(QTextCursor::End);
        QTest::keyClick(area, emptied ? Qt::Key_Backspace : Qt::Key_A);
        QCOMPARE(m_tts->requests.contains(u"stop"_s), stops);
        // Text from the pen is no edit.
        m_tts->requests.clear();
        m_app->bleResultProvider()->updateState(u"more"_s);
        QVERIFY(!m_tts->requests.contains(u"stop"_s));
    }

    void theExportBarWritesAndOpens_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("txt") << 0 << u".txt"_s;
        QTest::newRow("word") << 1 << u".rtf"_s;
        QTest::newRow("pdf") << 2 << u".pdf"_s;
    }
    void theExportBarWritesAndOpens()
    {
        QFETCH(int, index);
        QFETCH(QString, suffix);
        openHome();
        auto *bar = findChild<HomeBottomNavWidget>(u"exportBar"_s);
        QCoro::waitFor(bar->_onTabTapped(index));
        QCOMPARE(toast(), u"Cannot be empty!"_s);
        QCOMPARE(bar->selectedIndex(), 0);

        m_app->bleResultProvider()->updateState(u"Export me."_s);
        m_app->overlay()->showToast(QString());
        QCoro::waitFor(bar->_onTabTapped(index));
        QCOMPARE(bar->selectedIndex(), index);
        QCOMPARE(m_launcher->launched.size(), 1);
        QVERIFY(m_launcher->launched.first().toLocalFile().endsWith(suffix));
        QCOMPARE(toast(), QString()); // opened: nothing to tell

        m_launcher->answer = false;
        QCoro::waitFor(bar->_onTabTapped(index));
        QVERIFY(toast().startsWith(u"Download successful to "_s));
        QVERIFY(toast().endsWith(suffix));
    }

    void theSpeedDialogAppliesOnlyWhenConfirmed()
    {
        openHome();
        m_tts->onStart();
        m_tts->requests.clear();
        const auto openDialog = [this] {
            findChild<QToolButton>(u"speedButton"_s)->click();
            QDialog *dialog = m_app->findChild<QDialog *>();
            Q_ASSERT(dialog);
            return dialog;
        };
        QDialog *dialog = openDialog();
        auto *slider = dialog->findChild<QSlider *>(u"speedSlider"_s);
        QCOMPARE(slider->value(), 5);
        slider->setValue(8);
        dialog->reject();
        QCOMPARE(home()->speech()->playSpeed(), 0.5);
        QVERIFY(m_tts->requests.isEmpty());
        QTRY_VERIFY(!m_app->findChild<QDialog *>());

        dialog = openDialog();
        dialog->findChild<QSlider *>(u"speedSlider"_s)->setValue(8);
        dialog->accept();
        QCOMPARE(home()->speech()->playSpeed(), 0.8);
        QVERIFY(m_tts->requests.contains(u"stop"_s));
        QCOMPARE(SharedPreUtils::getPlaySpeed(), 0.8);
    }

    void connectOpensThePairingScreenWhichClosesOnTheOutcome_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("toastShown");
        QTest::newRow("connected") << 2 << QString();
        QTest::newRow("failed") << 0 << u"Bluetooth connection failed, please try again later"_s;
    }
    void connectOpensThePairingScreenWhichClosesOnTheOutcome()
    {
        QFETCH(int, outcome);
        QFETCH(QString, toastShown);
        openHome();
        QTRY_COMPARE(m_app->bleStateProvider()->state(), 0);
        findChild<QPushButton>(u"connectButton"_s)->click();
        // resetScan turned 0 into 1: the screen waits.
        QVERIFY(qobject_cast<BleScanPage *>(m_app->navigator()->top()));
        QCOMPARE(m_app->bleStateProvider()->state(), 1);
        m_app->bleStateProvider()->updateState(NotReported);
        QVERIFY(qobject_cast<BleScanPage *>(m_app->navigator()->top()));

        m_app->overlay()->showToast(QString());
        m_app->bleStateProvider()->updateState(ConnectionState(outcome));
        QVERIFY(qobject_cast<HomePage *>(m_app->navigator()->top()));
        QCOMPARE(toast(), toastShown);
    }

    void connectWithBluetoothOffOnlyTellsSo()
    {
        m_central->adapter = platform::BleAvailability::Off;
        m_app.emplace(AppOptions{1ms});
        m_app->show();
        QTRY_VERIFY(qobject_cast<HomePage *>(m_app->navigator()->top()));
        QTRY_VERIFY(BLEHelper::INSTANCE.ble() && BLEHelper::INSTANCE.ble()->availability() == 4);
        findChild<QPushButton>(u"connectButton"_s)->click();
        QCOMPARE(toast(), u"Please turn on Bluetooth"_s);
        QCOMPARE(m_app->navigator()->depth(), 1);
    }

    void theSearchAnimationCyclesThroughItsFrames()
    {
        QCOMPARE(MyFrameWidget::frameAt(0.0), 0);
        QCOMPARE(MyFrameWidget::frameAt(0.5), 12);
        QCOMPARE(MyFrameWidget::frameAt(1.0), 24);
    }

    void aBrokenScanLanguageFailsThePdfWithAToast()
    {
        SharedPreUtils::setScanLanguage(u"not a record"_s);
        openHome();
        m_app->bleResultProvider()->updateState(u"Export me."_s);
        QCoro::waitFor(findChild<HomeBottomNavWidget>(u"exportBar"_s)->_onTabTapped(2));
        QCOMPARE(toast(), u"Write failed, please try again later!"_s);
        QVERIFY(m_launcher->launched.isEmpty());
    }

private:
    void openHome()
    {
        m_app.emplace(AppOptions{1ms});
        m_app->resize(900, 600);
        m_app->show();
        QTRY_VERIFY(qobject_cast<HomePage *>(m_app->navigator()->top()));
        QTRY_VERIFY(BLEHelper::INSTANCE.isOpenBLE());
        QTRY_VERIFY(!home()->speech()->synthesisLanguage().name.isEmpty());
    }
    HomePage *home() const { return qobject_cast<HomePage *>(m_app->navigator()->top()); }
    template<class T>
    T *findChild(const QString &name) const
    {
        T *child = m_app->findChild<T *>(name);
        Q_ASSERT(child);
        return child;
    }
    QString toast() const { return m_app->overlay()->toast() ? m_app->overlay()->toast()->text() : QString(); }
    QString logText() const { return test::todaysLogText(m_folder->path()); }

    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_folder;
    std::shared_ptr<test::FakeUrlLauncher> m_launcher;
    std::shared_ptr<test::FakeBleCentral> m_central;
    std::shared_ptr<test::FakeTextToSpeech> m_tts;
    std::optional<MyApp> m_app;
};

QTEST_MAIN(TestHomePage)
#include "test_home_page.moc"
