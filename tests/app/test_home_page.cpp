/*
 * Drives the app through its home screen with the platform behind it replaced by fakes. A test
 * usually builds a MyApp, acts on it by clicks, keys or reports from the fake pen and the fake
 * speech engine, and then checks what the widgets show, what the fakes were asked, what was saved
 * and what was logged. init() registers fresh services before a test and cleanup() destroys the
 * app after it, so saved settings and fake answers that matter at start must be set before
 * openHome(). The speech tests play the engine's part themselves: startReading() presses the
 * button, speak() reports words and completeReading() ends the utterance, all three working from
 * the requests the fake recorded.
 */
#include "contrast.h"
#include "fake_ble_central.h"
#include "fake_text_injector.h"
#include "fake_text_to_speech.h"
#include "fakes.h"
#include "l10n/s.h"
#include "log_reader.h"
#include "my_app.h"
#include "navigation/navigator.h"
#include "open_home.h"
#include "page/ble_scan_page.h"
#include "page/home_bottom_nav_widget.h"
#include "page/home_page.h"
#include "page/land_page.h"
#include "page/my_frame_widget.h"
#include "page/set_page.h"
#include "registry_scope.h"
#include "screen_services.h"
#include "state/ble_result_provider.h"
#include "state/ble_state_provider.h"
#include "state/language_provider.h"
#include "state/reading_look.h"
#include "state/scanned_text_document.h"
#include "state/speech_controller.h"
#include "state/type_into_apps_provider.h"
#include "theme/app_theme.h"
#include "utils/ble/ble_helper.h"
#include "utils/logger_utils.h"
#include "utils/shared_pre_utils.h"
#include "widgets/announcer.h"
#include "widgets/scanned_text_area.h"
#include "widgets/tap_row.h"
#include "widgets/toast_overlay.h"

#include <functional>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace scrivio;
using Name = std::function<QString(const S &)>;
using Modifiers = Qt::KeyboardModifiers;
using test::contrast;

// QTest keeps the values of data columns as QVariant, so the enums used as column types below are
// declared to Qt's meta-type system.
Q_DECLARE_METATYPE(QDialogButtonBox::ButtonLayout)
Q_DECLARE_METATYPE(scrivio::platform::TextInjector::Support)

namespace {

// Words "w0001 " to "w<last> ", each found once in a text of them.
QString numberedWords(int first, int last)
{
    // The number is padded to four digits, so up to 9999 each word with its space takes six
    // characters and no word is the beginning of another: 1 to 3 gives "w0001 w0002 w0003 ". Tests
    // rely on this to find a word by a plain indexOf.
    QString words;
    for (int number = first; number <= last; ++number)
        words += u"w%1 "_s.arg(number, 4, 10, QChar(u'0'));
    return words;
}

// Characters of CJK text, each found once, with no spaces: a long run is cut into soft-joined
// paragraphs at exactly kSoftJoinLength.
QString cjkRun(int length)
{
    // Counts up from U+4E00, where the CJK ideographs begin. The 2100 characters used here stay
    // within the basic plane, so each is one QChar and the character at index n lies at offset n
    // of the run.
    QString run;
    for (int index = 0; index < length; ++index)
        run += QChar(char16_t(0x4E00 + index));
    return run;
}

// A saved session whose first two lines are each long enough to be kept in two soft-joined
// paragraphs, followed by a line with a line separator.
const QString kReadSession = numberedWords(1, 400) + u'\n' + cjkRun(2100) + u"\nSecond line\u2028after a separator."_s;

// The app's style, answering one platform's convention for the order of dialog buttons.
class ButtonLayoutStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the base style, so the style in use can be handed over and
    // wrapped without being kept elsewhere.
    ButtonLayoutStyle(QStyle *base, QDialogButtonBox::ButtonLayout layout)
        : QProxyStyle(base)
        , m_layout(layout)
    {
    }
    // Overrides the one hint that decides the order of dialog buttons. Other hints go on to the
    // wrapped style, so sizes, colours and focus behaviour remain the app's own and a test sees
    // the effect of the button order alone.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        return hint == SH_DialogButtonLayout ? m_layout : QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QDialogButtonBox::ButtonLayout m_layout;
};

} // namespace

// QTest calls the private slots as tests, and a slot named like a test with "_data" added supplies
// its rows. The helpers at the end are in a plain private section, which keeps them from being run
// as tests.
class TestHomePage : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and again before every data row, so lists such as requests, writes
    // and launched start empty and may be compared by exact size.
    void init()
    {
        // emplace() destroys the folder of the test before, removing its files, and then creates a
        // new one. An invalid folder fails here, before anything is written to it.
        QVERIFY(m_folder.emplace().isValid());
        // The log is read back from this same folder by logText() and lastLogEntries(), so the
        // services and the helpers have to be given the same path.
        test::addScreenServices(m_registry, QDir(m_folder->path()));
        // Registered under the interface the app asks for, while the member keeps the fake's own
        // type. That is how a test reaches fields such as launched or answer, which the interface
        // does not need to have.
        m_launcher = m_registry.add<platform::UrlLauncher>(std::make_shared<test::FakeUrlLauncher>());
        m_central = m_registry.add<platform::BleCentral>(std::make_shared<test::FakeBleCentral>());
        m_tts = m_registry.add<platform::TextToSpeech>(std::make_shared<test::FakeTextToSpeech>());
        // Two voices in the order of their locales: German is the first, US English the second. A
        // test can therefore tell "the default language was found" (en-US) from "the first voice
        // was taken" (de-DE).
        m_tts->voiceList = {{u"Anna"_s, u"de-DE"_s}, {u"Zira Desktop"_s, u"en-US"_s}};
        m_typing = m_registry.add<platform::TextInjector>(std::make_shared<test::FakeTextInjector>());
    }
    // The app goes first, while the services and the folder it was built on still exist; the next
    // init() replaces both.
    void cleanup() { m_app.reset(); }

    // "current" is the status found at start, "answers" what the system replies when asked, one
    // entry for each permission, and "checks" whether the app goes on to look for the pen.
    void permissionsComeBeforeTheBluetoothCheck_data()
    {
        using platform::PermissionStatus;
        QTest::addColumn<PermissionStatus>("current");
        QTest::addColumn<QList<PermissionStatus>>("answers");
        QTest::addColumn<bool>("checks");
        // Already granted: the empty list of answers also tells the test to expect no request at
        // all.
        QTest::newRow("granted") << PermissionStatus::Granted << QList<PermissionStatus>{} << true;
        QTest::newRow("granted on request")
            << PermissionStatus::Denied << QList{PermissionStatus::Granted, PermissionStatus::Granted} << true;
        // One plain denial among the answers is enough to end the check, although the other
        // permission was granted.
        QTest::newRow("denied") << PermissionStatus::Denied
                                << QList{PermissionStatus::Granted, PermissionStatus::Denied} << false;
        // A permanent refusal does not stop the app as a plain denial does: it goes on to the
        // Bluetooth check, hence true in the last column.
        QTest::newRow("refused for good")
            << PermissionStatus::Denied << QList{PermissionStatus::PermanentlyDenied, PermissionStatus::Granted}
            << true;
    }
    void permissionsComeBeforeTheBluetoothCheck()
    {
        QFETCH(platform::PermissionStatus, current);
        QFETCH(QList<platform::PermissionStatus>, answers);
        QFETCH(bool, checks);
        // Registered before openHome(), since the permission check is part of the app's start and
        // would otherwise meet other answers.
        auto permissions = m_registry.add<platform::Permissions>(std::make_shared<test::FakePermissions>());
        permissions->current = current;
        permissions->requestAnswers = answers;
        openHome();
        // Both permissions are asked for in a single request: two answers in the list still count
        // as one.
        QCOMPARE(permissions->requests, answers.isEmpty() ? 0 : 1);
        if (checks) {
            // Polled, because the scan starts in the course of the app's event handling and may
            // not have begun when openHome() returns.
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

    // Follows the row from "not connected" to "connected": the Connect button gives way to the
    // name of the pen, and the pen is told the scan language.
    void theConnectionRowFollowsThePen()
    {
        openHome();
        QVERIFY(findChild<QPushButton>(u"connectButton"_s)->isVisible());
        QCOMPARE(findChild<QLabel>(u"connectionText"_s)->text(), u"Not connected"_s);

        // The pen's name is given in the advertisement alone. reportConnection() carries just the
        // id, so without this step the row would have no "Scrivio" to show.
        m_central->advertise(u"pen"_s, u"Scrivio"_s);
        m_central->reportConnection(u"pen"_s, true);
        QTRY_COMPARE(m_app->bleStateProvider()->state(), 2);
        QVERIFY(!findChild<QPushButton>(u"connectButton"_s)->isVisible());
        QCOMPARE(findChild<QLabel>(u"connectionText"_s)->text(), u"Connected: Scrivio"_s); // which pen it is
        // The scan language goes to the pen when connected, and again on every rebuild.
        QTRY_VERIFY(!m_central->writes.isEmpty());
        QCOMPARE(m_central->writes.last().value, QByteArray("langId:en-US"));
        // The size is remembered rather than a fixed number expected, because this test leaves
        // open how many writes the connection itself causes. The exact count is the subject of the
        // next test.
        const auto writes = m_central->writes.size();
        m_tts->onStart();
        QTRY_VERIFY(m_central->writes.size() > writes);
    }

    // Three unrelated causes of a rebuild: speech, the interface language and the connection
    // state. The string picks the branch in the test.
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
        // Taken after the pen is connected, so that the writes made by connecting are left out of
        // the count.
        const auto writes = m_central->writes.size();
        // Each branch sets off exactly one rebuild. A second write would mean that the row listens
        // twice to the same change, a missing one that it does not listen at all.
        if (rebuild == u"speech"_s)
            m_tts->onStart();
        else if (rebuild == u"language"_s)
            m_app->languageProvider()->changeLanguage(u"de"_s);
        else
            BLEHelper::INSTANCE.checkBLE();
        // Compared at once, without polling: the write has to be made within the rebuild itself.
        QCOMPARE(m_central->writes.size(), writes + 1);
        // The pen is sent the scan language, which stays en-US even in the row that turns the
        // interface to German.
        QCOMPARE(m_central->writes.last().value, QByteArray("langId:en-US"));
    }

    // Runs a scan the whole way: notifications from the pen, the pen link that puts them together,
    // the result provider and the text area.
    void aScanFromThePenLandsInTheScannedText()
    {
        openHome();
        m_central->advertise(u"pen"_s, u"Scrivio"_s);
        m_central->reportConnection(u"pen"_s, true);
        QCOMPARE(m_app->bleStateProvider()->state(), Connected);
        // Text from before the scan, to show that a scan is appended and does not replace what is
        // there.
        m_app->bleResultProvider()->updateState(u"Earlier. "_s);
        // A scan comes framed: a start marker, the words, an end marker. The markers are
        // notifications of their own and must not show up in the text.
        for (const QByteArray &notification : {QByteArray("[START]"), QByteArray("Hello"), QByteArray("[END]")})
            m_central->notify(u"pen"_s, notification);
        // "Hello" was sent without a space. The one behind it is added when the scan lands, so
        // that the next scan does not run into this one.
        QCOMPARE(m_app->bleResultProvider()->text(), u"Earlier. Hello "_s);
        QCOMPARE(findChild<ScannedTextArea>(u"scannedText"_s)->toPlainText(), u"Earlier. Hello "_s);
    }

    // The toast is translated while the log line before it is the same for English and German, as
    // the two "Bluetooth off" rows show.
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
        // The language is changed before the event, so that the toast is already made from the
        // German texts when it appears.
        m_app->languageProvider()->changeLanguage(language);
        // A connection needs a pen that was advertised, while the other two events come from the
        // adapter alone.
        if (event == u"connected"_s) {
            m_central->advertise(u"pen"_s, u"Scrivio"_s);
            m_central->reportConnection(u"pen"_s, true);
        } else {
            m_central->reportAvailability(event == u"off"_s ? platform::BleAvailability::Off
                                                            : platform::BleAvailability::Unsupported);
        }
        QCOMPARE(toast(), toastShown);
        // The order of the lines is what counts here: the pen link logs its event first and the
        // toast that reports it comes right after.
        const QStringList lines = logText().split(u'\n');
        const auto toastLine = std::find_if(lines.begin(), lines.end(), [&](const QString &line) {
            return line.endsWith(u"  show toast:"_s + toastShown);
        });
        // Checked before std::prev() is used on it: the toast's line must have been found, and it
        // must not be the first one, which has no line before it.
        QVERIFY(toastLine != lines.begin() && toastLine != lines.end());
        QVERIFY2(std::prev(toastLine)->endsWith(u"  "_s + loggedBefore), qPrintable(*std::prev(toastLine)));
    }

    // Nothing is stored beforehand, so this shows the defaults: US English both for scanning and
    // for reading aloud.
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
        // The three names lead to the same result in the test: " Desktop" and "-network" are left
        // out of the name shown, so "Anna Desktop" becomes "German Anna" just as "Anna" does.
        QTest::addColumn<QString>("voiceName");
        QTest::newRow("plain") << u"Anna"_s;
        QTest::newRow("Desktop") << u"Anna Desktop"_s;
        QTest::newRow("network") << u"Anna-network"_s;
    }
    void aSpeechLanguageWithoutVoiceFallsBackToTheFirstVoice()
    {
        QFETCH(QString, voiceName);
        // Changes the German voice before the app asks for the voices. Done after openHome(), it
        // would come too late to affect the choice.
        m_tts->voiceList.first().name = voiceName;
        // Japanese is stored, yet neither voice is Japanese, which forces the fallback.
        SharedPreUtils::setSynthesisLanguage(u"{\"langId\":\"ja-JP\",\"langName\":\"Japanese Haruka\"}"_s);
        // Korean has no voice either, but the scan language does not depend on voices and must
        // come through unchanged.
        SharedPreUtils::setScanLanguage(u"{\"langId\":\"ko-KR\",\"langName\":\"Korean\"}"_s);
        openHome();
        QCOMPARE(home()->scanLanguage().id, u"ko-KR"_s);
        QCOMPARE(home()->speech()->synthesisLanguage().id, u"de-DE"_s);
        QCOMPARE(home()->speech()->synthesisLanguage().name, u"German Anna"_s);
        // The fallback is also saved, in place of the Japanese record, so the next start begins
        // with a language that can be spoken.
        QCOMPARE(SharedPreUtils::getSynthesisLanguage(), u"{\"langId\":\"de-DE\",\"langName\":\"German Anna\"}"_s);
    }

    // Holds back the list of voices, lets the user choose another scan language meanwhile, and
    // then lets the voices in. Their arrival must not bring the stored language back over the
    // newer choice.
    void aScanLanguageChosenWhileTheVoicesLoadStays()
    {
        SharedPreUtils::setScanLanguage(u"{\"langId\":\"ko-KR\",\"langName\":\"Korean\"}"_s);
        // Closed before the app starts. The request for the voices then waits at the gate until
        // the test opens it.
        m_tts->voicesGate.hold();
        // openHome() cannot be used here: it waits for a speech language, which is set only once
        // the voices have come, and would time out against the closed gate.
        m_app.emplace(AppOptions{1ms});
        m_app->show();
        QTRY_VERIFY(home());
        // Makes sure the app has really asked and is waiting. Without this the choice below might
        // be made before the load even began.
        QTRY_COMPARE(m_tts->voicesGate.waiting(), 1);
        QCOMPARE(home()->scanLanguage().id, u"ko-KR"_s);
        // Shown at once, not when the voices come: the scan language does not depend on them.
        QStringList shown;
        for (const QLabel *label : findChild<TapRow>(u"scanLanguageRow"_s)->findChildren<QLabel *>())
            shown.append(label->text());
        QVERIFY2(shown.contains(u"Korean"_s), qPrintable(shown.join(u'|')));
        // The adapter's first report (0 published) comes before the pen, or it would reset it.
        QTRY_COMPARE(m_app->bleStateProvider()->state(), 0);
        m_central->advertise(u"pen"_s, u"Scrivio"_s);
        m_central->reportConnection(u"pen"_s, true);
        QTRY_COMPARE(m_app->bleStateProvider()->state(), 2);

        // Calls what opens the language list directly; the page is on top of the navigator as soon
        // as the call returns, so it is fetched without polling.
        home()->_openScanLanguagePage();
        auto *list = qobject_cast<LandPage *>(m_app->navigator()->top());
        QVERIFY(list);
        QTRY_VERIFY(!list->findChildren<TapRow *>().isEmpty()); // the rows load after the first frame
        list->_clickLanguageItem(0);
        // home() is null as long as the list is on top, so the first half waits for the list to
        // close and also guards the call in the second half.
        QTRY_VERIFY(home() && home()->scanLanguage().id != u"ko-KR"_s);
        // Kept from the app rather than written out, so that the test does not depend on which
        // language is first in the list.
        const QString chosen = home()->scanLanguage().id;

        // Only now do the voices arrive, and the non-empty name of the speech language shows that
        // they have been dealt with.
        m_tts->voicesGate.open();
        QTRY_VERIFY(!home()->speech()->synthesisLanguage().name.isEmpty());
        QCOMPARE(home()->scanLanguage().id, chosen);
        // The pen has to have the new choice as its last word, too: a late "langId:ko-KR" would
        // leave it scanning in the wrong language.
        QCOMPARE(m_central->writes.last().value, (u"langId:"_s + chosen).toUtf8());
    }

    // With no voice at all the speech language is called "N/A". That name is not empty, so the
    // wait in openHome() still ends.
    void withoutVoicesReadAloudOnlyLogs()
    {
        m_tts->voiceList.clear();
        openHome();
        QCOMPARE(home()->speech()->synthesisLanguage().name, u"N/A"_s);
        m_app->bleResultProvider()->updateState(u"Text"_s);
        findChild<QToolButton>(u"readAloudButton"_s)->click();
        // The click is accepted, but the engine is not asked to say the text.
        QVERIFY(!m_tts->requests.contains(u"speak Text"_s));
    }

    // Covers the two buttons on an empty text and on a filled one, then the stop of speech that a
    // clear brings, and finally its undo.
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

        // Speech is made to run first, so that the clear below has something to stop. The "stop"
        // request checked at the end comes from this.
        m_tts->onStart();
        findChild<QToolButton>(u"clearButton"_s)->click();
        QCOMPARE(m_app->bleResultProvider()->text(), QString());
        QCOMPARE(toast(), u"Successfully cleared!"_s);
        QVERIFY(m_tts->requests.contains(u"stop"_s));

        // One mis-click must not lose the session: Clear is one edit that Ctrl+Z takes back.
        auto *area = findChild<ScannedTextArea>(u"scannedText"_s);
        // Ctrl+Z is a key of the text area, so the area takes the focus back from the button that
        // was clicked.
        area->setFocus();
        QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_app->bleResultProvider()->text(), u"Scanned text "_s);
    }

    // Scans that come after a clear are no steps to undo: the first Ctrl+Z brings the cleared
    // text back, in front of them, and takes none of them away.
    void undoingAClearKeepsTheScansAfterIt()
    {
        // Clear and two scans are done in this order on purpose: the scans land in a text that is
        // empty, and the undo has to put "Before. " ahead of them instead of rolling the text back
        // to a former whole.
        openHome();
        BLEResultProvider *result = m_app->bleResultProvider();
        result->updateState(u"Before. "_s);
        findChild<QToolButton>(u"clearButton"_s)->click();
        result->updateState(u"After one. "_s);
        result->updateState(u"After two. "_s);
        auto *area = findChild<ScannedTextArea>(u"scannedText"_s);
        area->setFocus();
        QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(result->text(), u"Before. After one. After two. "_s);
    }

    // Typing leaves running speech alone, since the engine already has its words. Paused speech is
    // stopped, and so is running speech once no text is left.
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
        // One character only, so that a single Backspace at the end empties the text while the key
        // A makes it longer.
        m_app->bleResultProvider()->updateState(u"x"_s);
        // The engine's own report puts the controller into the playing state, and onPause() below
        // into the paused one. No click is needed for either.
        m_tts->onStart();
        if (paused)
            m_tts->onPause();
        // Drops what was asked up to here, so that a "stop" found afterwards can come only from
        // the edit.
        m_tts->requests.clear();
        auto *area = findChild<ScannedTextArea>(u"scannedText"_s);
        area->moveCursor(QTextCursor::End);
        QTest::keyClick(area, emptied ? Qt::Key_Backspace : Qt::Key_A);
        QCOMPARE(m_tts->requests.contains(u"stop"_s), stops);
        // Text from the pen is no edit.
        m_tts->requests.clear();
        // Repeated in all three rows: a scan that arrives asks for no stop, whatever state the
        // edit before it left the speech in.
        m_app->bleResultProvider()->updateState(u"more"_s);
        QVERIFY(!m_tts->requests.contains(u"stop"_s));
    }

    // The speech controller hears whether the last update changed the text: a scan or an edit
    // since the update before it does; an update that brings nothing does not.
    void anUpdateTellsWhetherTheTextChanged_data()
    {
        // "change" names the branch to take, "changed" the flag expected at the end of the log
        // line.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("changed");
        QTest::newRow("a scan") << u"scan"_s << true;
        QTest::newRow("an empty scan") << u"nothing"_s << false;
        QTest::newRow("typing") << u"typing"_s << true;
        QTest::newRow("clear") << u"clear"_s << true;
    }
    void anUpdateTellsWhetherTheTextChanged()
    {
        QFETCH(QString, change);
        QFETCH(bool, changed);
        openHome();
        BLEResultProvider *result = m_app->bleResultProvider();
        // Two updates to begin with: the first brings text, the second nothing. The flag therefore
        // stands at false before the change under test, and a true at the end must come from that
        // change.
        result->updateState(u"First. "_s);
        result->updateState(QString());
        auto *area = findChild<ScannedTextArea>(u"scannedText"_s);
        if (change == u"scan") {
            result->updateState(u"Second. "_s);
        } else if (change == u"nothing") {
            result->updateState(QString());
        } else if (change == u"typing") {
            // A typed letter is not an update. It is only noticed by the update that follows,
            // which is why an empty one is sent after the key.
            area->moveCursor(QTextCursor::End);
            QTest::keyClick(area, Qt::Key_A);
            result->updateState(QString()); // the next update
        } else if (change == u"clear") {
            findChild<QToolButton>(u"clearButton"_s)->click(); // an update of its own
        }
        // Called for its log line, which ends with the flag as the speech controller knows it. The
        // flag is read from there, without asking the controller for it.
        home()->speech()->_clickPlayAudio();
        const QStringList entries = test::lastLogEntries(m_folder->path(), 10);
        // Searched from the newest entry backwards, so that the click just made is found even if
        // an older one is among the last ten.
        const auto click = std::find_if(entries.crbegin(), entries.crend(), [](const QString &entry) {
            return entry.startsWith(u"=======click play tts:"_s);
        });
        QVERIFY(click != entries.crend());
        QVERIFY2(click->endsWith(u", "_s + boolText(changed)), qPrintable(*click));
    }

    // A long text's log lines carry its beginning and its length, as if it were written whole.
    void theLogLinesOfALongTextAreAsOfTheWholeText()
    {
        openHome();
        BLEResultProvider *result = m_app->bleResultProvider();
        // Fifteen characters 700 times make 10500, a length at which writing the text in full with
        // each update would be costly.
        const QString session = u"Scanned words. "_s.repeated(700);
        // Loaded straight into the document and then settled by an empty update, so that the
        // session counts as old text when "More." arrives.
        scanned_text::load(result->textModel(), session);
        result->updateState(QString());
        result->updateState(u"More."_s);
        // The expected line is made the plain way: the whole text is put together, then bounded,
        // then escaped. Whatever shortcut the app takes, it has to end up with exactly this,
        // including the order of the two steps.
        const auto logged = [](const QString &line) { return log_format::escapedText(log_format::boundedText(line)); };
        // The line of an update holds the text after it, a flag and the text before it. A long
        // session therefore appears in it twice.
        QCOMPARE(test::lastLogEntries(m_folder->path(), 1).value(0),
                 logged(u"update text:"_s + session + u"More., true, "_s + session));
        auto *area = findChild<ScannedTextArea>(u"scannedText"_s);
        area->moveCursor(QTextCursor::End);
        QTest::keyClick(area, Qt::Key_A);
        QVERIFY(test::lastLogEntries(m_folder->path(), 5)
                    .contains(logged(u"handle text change "_s + session + u"More.a, false, true"_s)));
    }

    // The index is that of the entry in the bar, as in "exportEntry0" to "exportEntry2". The Word
    // entry writes a file ending in .rtf.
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
        // waitFor() keeps the event loop running until the export coroutine has finished, so its
        // outcome can be checked on the next line.
        QCoro::waitFor(bar->_onTabTapped(index));
        QCOMPARE(toast(), u"Cannot be empty!"_s);
        // Nothing was exported, so the highlight stays on the first entry, where it was at start.
        QCOMPARE(bar->selectedIndex(), 0);

        m_app->bleResultProvider()->updateState(u"Export me."_s);
        // Puts an empty toast over "Cannot be empty!". Otherwise the old message would still be
        // there when the test checks that a successful export says nothing.
        m_app->overlay()->showToast(QString());
        QCoro::waitFor(bar->_onTabTapped(index));
        QCOMPARE(bar->selectedIndex(), index);
        // Exactly one file: the attempt with an empty text must not have opened anything.
        QCOMPARE(m_launcher->launched.size(), 1);
        QVERIFY(m_launcher->launched.first().toLocalFile().endsWith(suffix));
        QCOMPARE(toast(), QString()); // opened: nothing to tell

        // The system now refuses to open the file. It has been written all the same, so the user
        // is told where it is.
        m_launcher->answer = false;
        QCoro::waitFor(bar->_onTabTapped(index));
        QVERIFY(toast().startsWith(u"Download successful to "_s));
        QVERIFY(toast().endsWith(suffix));
    }

    // Opens the dialog twice, to cancel and to confirm, and looks at the speed in use, the
    // engine's requests and the saved value.
    void theSpeedDialogAppliesOnlyWhenConfirmed()
    {
        openHome();
        // Speech is running, so that a new speed has something to interrupt; the "stop" expected
        // after the confirmation depends on it.
        m_tts->onStart();
        m_tts->requests.clear();
        // The click returns with the dialog still open, so the test can fetch and operate it right
        // away. It is found as a child of the app.
        const auto openDialog = [this] {
            findChild<QToolButton>(u"speedButton"_s)->click();
            QDialog *dialog = m_app->findChild<QDialog *>();
            Q_ASSERT(dialog);
            return dialog;
        };
        QDialog *dialog = openDialog();
        auto *slider = dialog->findChild<QSlider *>(u"speedSlider"_s);
        // The slider counts in tenths: 5 stands for the speed 0.5, and 8 will become 0.8.
        QCOMPARE(slider->value(), 5);
        slider->setValue(8);
        dialog->reject();
        QCOMPARE(home()->speech()->playSpeed(), 0.5);
        // Moving the slider and cancelling must not reach the engine at all.
        QVERIFY(m_tts->requests.isEmpty());
        // The closed dialog goes away only after some event handling. Waiting for that keeps the
        // second openDialog() from finding the old one.
        QTRY_VERIFY(!m_app->findChild<QDialog *>());

        dialog = openDialog();
        dialog->findChild<QSlider *>(u"speedSlider"_s)->setValue(8);
        dialog->accept();
        QCOMPARE(home()->speech()->playSpeed(), 0.8);
        QVERIFY(m_tts->requests.contains(u"stop"_s));
        QCOMPARE(SharedPreUtils::getPlaySpeed(), 0.8);
    }

    // The dialog says the value it will apply, and lets the user hear it first: the sample is
    // said at the slider's speed, and the speed in use stays until Confirm.
    void theSpeedDialogShowsItsValueAndPlaysASample()
    {
        openHome();
        // Sets a single voice directly, so that the sample has one to speak with whatever the fake
        // listed at start.
        home()->speech()->setVoices({{u"Zira"_s, u"en-US"_s}}, {u"en-US"_s, u"English Zira"_s});
        findChild<QToolButton>(u"speedButton"_s)->click();
        auto *dialog = m_app->findChild<QDialog *>();
        auto *slider = dialog->findChild<QSlider *>(u"speedSlider"_s);
        auto *value = dialog->findChild<QLabel *>(u"speedValue"_s);
        QCOMPARE(value->text(), S::current().text_speed_value(50));
        // One step of the slider is ten per cent, so 7 reads as 70 %. The label and the slider's
        // accessible description have to agree, so that the value is heard as well as seen.
        slider->setValue(7);
        QCOMPARE(value->text(), u"70 % (normal: 50 %)"_s);
        QCOMPARE(slider->accessibleDescription(), value->text());
        // Cleared so that the next comparison can cover the whole list: first the rate of the
        // sample, then the sample, and nothing else.
        m_tts->requests.clear();
        dialog->findChild<QPushButton *>(u"speedSampleButton"_s)->click();
        QCOMPARE(m_tts->requests, (QStringList{u"rate 0.7"_s, u"speak "_s + S::current().text_speed_sample_text()}));
        // Plays the engine's reports for the sample. Its offsets 0 to 4 would fit the scanned text
        // just as well, so the controller has to know that this utterance is not the text.
        m_tts->onStart();
        m_tts->onProgress(QString(), 0, 4, u"This"_s);
        QCOMPARE(home()->speech()->spokenWord(), std::nullopt); // not a word of the text
        m_tts->onCompletion();
        // When the sample ends the rate goes back to the speed in use, or the next reading would
        // be spoken at the slider's 0.7 although nothing was confirmed.
        QCOMPARE(m_tts->requests.last(), u"rate 0.5"_s);
        QCOMPARE(home()->speech()->playSpeed(), 0.5);
        dialog->reject();
    }

    // The platforms disagree on which side the confirming button belongs. The dialog is expected
    // to look the same under all four conventions.
    void theSpeedDialogKeepsCancelBeforeConfirmOnEveryPlatform_data()
    {
        QTest::addColumn<QDialogButtonBox::ButtonLayout>("convention");
        QTest::newRow("Windows") << QDialogButtonBox::WinLayout;
        QTest::newRow("macOS") << QDialogButtonBox::MacLayout;
        QTest::newRow("KDE") << QDialogButtonBox::KdeLayout;
        QTest::newRow("GNOME") << QDialogButtonBox::GnomeLayout;
    }
    // Checks the order twice: by the positions on the screen and by the way Tab goes through the
    // dialog. The two could differ, as Tab follows a chain of its own.
    void theSpeedDialogKeepsCancelBeforeConfirmOnEveryPlatform()
    {
        QFETCH(QDialogButtonBox::ButtonLayout, convention);
        openHome();
        // Replaced, with the app, by the next test's theme.
        QApplication::setStyle(new ButtonLayoutStyle(QApplication::style(), convention));
        // The dialog is opened after the style is set, so it is laid out under the convention
        // being tested.
        findChild<QToolButton>(u"speedButton"_s)->click();
        auto *dialog = m_app->findChild<QDialog *>();
        // Focus is given to widgets of the active window only, so the checks of focusWidget()
        // below have to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto *slider = dialog->findChild<QSlider *>(u"speedSlider"_s);
        QAbstractButton *cancel = button(dialog, S::current().text_cancel());
        QAbstractButton *confirm = button(dialog, S::current().text_confirm());
        // Positions are mapped to the dialog, because buttons and slider may sit in different
        // parents and their own x would not be comparable.
        const auto left = [dialog](const QWidget *widget) { return widget->mapTo(dialog, QPoint()).x(); };
        const auto right = [&](const QWidget *widget) { return left(widget) + widget->width(); };
        // Side by side, cancel on the left, and flush right under the slider.
        QVERIFY2(right(cancel) <= left(confirm), qPrintable(u"%1 %2"_s.arg(left(cancel)).arg(left(confirm))));
        QCOMPARE(right(confirm), right(slider));
        QCOMPARE(cancel->y(), confirm->y());
        // Tab follows the same order, the sample between the slider and the buttons.
        QTRY_COMPARE(QApplication::focusWidget(), slider);
        QTest::keyClick(slider, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), u"speedSampleButton"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), cancel);
        QTest::keyClick(cancel, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), confirm);
    }

    // The outcomes are the numbers of the connection state: 2 is connected, 0 is not. Only the
    // failure is told by a toast here.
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
        // Waits until the first state has been published. If it came later, it would arrive on the
        // pairing screen and look like an outcome.
        QTRY_COMPARE(m_app->bleStateProvider()->state(), 0);
        findChild<QPushButton>(u"connectButton"_s)->click();
        // resetScan turned 0 into 1: the screen waits.
        QVERIFY(qobject_cast<BleScanPage *>(m_app->navigator()->top()));
        QCOMPARE(m_app->bleStateProvider()->state(), 1);
        // "Not reported" is neither success nor failure, so the pairing screen has to stay open on
        // it.
        m_app->bleStateProvider()->updateState(NotReported);
        QVERIFY(qobject_cast<BleScanPage *>(m_app->navigator()->top()));

        // Empties the toast, so that the text compared at the end can only come from the outcome.
        m_app->overlay()->showToast(QString());
        m_app->bleStateProvider()->updateState(ConnectionState(outcome));
        // The screen closes within the update itself: the home page is back on top without any
        // waiting.
        QVERIFY(qobject_cast<HomePage *>(m_app->navigator()->top()));
        QCOMPARE(toast(), toastShown);
    }

    void connectWithBluetoothOffOnlyTellsSo()
    {
        // Set before the app is built, so that the adapter is off from its very first look at it.
        m_central->adapter = platform::BleAvailability::Off;
        m_app.emplace(AppOptions{1ms});
        m_app->show();
        QTRY_VERIFY(qobject_cast<HomePage *>(m_app->navigator()->top()));
        // The helper's link to the adapter may not exist yet, hence the null check first. The
        // click has to wait for the link to know that Bluetooth is off, as the answer depends on
        // it.
        QTRY_VERIFY(BLEHelper::INSTANCE.ble() && BLEHelper::INSTANCE.ble()->availability() == 4);
        findChild<QPushButton>(u"connectButton"_s)->click();
        QCOMPARE(toast(), u"Please turn on Bluetooth"_s);
        // Depth 1 is the home page alone: no pairing screen was opened under the toast.
        QCOMPARE(m_app->navigator()->depth(), 1);
    }

    // Opening the home screen must not load the pictures of the pairing animation. They would take
    // memory for a screen that may never be shown.
    void theHomeScreenHoldsNoFramesOfThePairingScreen()
    {
        openHome();
        for (int frame = 0; frame < MyFrameWidget::kFrames; ++frame) {
            QPixmap kept;
            // find() answers false for a key that is not in the cache; the pixmap is needed only
            // because the call wants somewhere to put a hit.
            QVERIFY(!QPixmapCache::find(u"assets/images/ic_ble_loading_%1.png"_s.arg(frame), &kept));
        }
    }

    void theSearchAnimationCyclesThroughItsFrames()
    {
        // Progress from 0 to 1 is scaled to the frame number: half way is frame 12, and the end is
        // the last one, 24, not a jump back to 0.
        QCOMPARE(MyFrameWidget::frameAt(0.0), 0);
        QCOMPARE(MyFrameWidget::frameAt(0.5), 12);
        QCOMPARE(MyFrameWidget::frameAt(1.0), 24);
    }

    // The list is the order of the controls on the screen. A control added to the home page needs
    // its object name at the right place here.
    void tabVisitsEveryControlInScreenOrder_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Modifiers>("modifiers");
        QTest::addColumn<QStringList>("visited");
        const QStringList screenOrder{u"connectButton"_s, u"settingsButton"_s,     u"scanLanguageRow"_s,
                                      u"readVoiceRow"_s,  u"typeIntoAppsSwitch"_s, u"readEachScanSwitch"_s,
                                      u"scannedText"_s,   u"readAloudButton"_s,    u"repeatScanButton"_s,
                                      u"copyButton"_s,    u"speedButton"_s,        u"historyButton"_s,
                                      u"clearButton"_s,   u"exportEntry0"_s,       u"exportEntry1"_s,
                                      u"exportEntry2"_s,  u"saveAsEntry"_s};
        // Going backwards from the first control reaches the last one next. The reversed list ends
        // with the Connect button, so it is moved to the front: connect, save as, PDF and so on up
        // to settings.
        QStringList reversed(screenOrder.rbegin(), screenOrder.rend());
        reversed.prepend(reversed.takeLast()); // starts from the Connect button too
        QTest::newRow("Tab") << Qt::Key_Tab << Modifiers() << screenOrder;
        QTest::newRow("Shift+Tab") << Qt::Key_Backtab << Modifiers(Qt::ShiftModifier) << reversed;
    }
    void tabVisitsEveryControlInScreenOrder()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Modifiers, modifiers);
        QFETCH(QStringList, visited);
        openHome();
        m_app->bleResultProvider()->updateState(u"Scanned. "_s);
        // Both directions start from the Connect button, so the recorded names can be compared
        // with the list as it stands.
        findChild<QWidget>(visited.first())->setFocus(Qt::TabFocusReason);
        QStringList seen{focusName()};
        // One key press for each control. The focus is recorded once before the loop, so there is
        // one name more than there are controls and the last one shows that the circle closes.
        for (qsizetype step = 0; step < visited.size(); ++step) {
            // Sent to whatever has the focus at that moment, as a real key would be.
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            seen.append(focusName());
        }
        QCOMPARE(seen, visited + QStringList{visited.first()}); // round to the start
        // The round passes through the text area, where a Tab could also have been typed into the
        // text.
        QCOMPARE(m_app->bleResultProvider()->text(), u"Scanned. "_s);
    }

    // A text editor can take Tab as input. Here all four combinations move on: to the control
    // after the area, or with Shift to the one before it.
    void tabKeysLeaveTheTextAreaAndTypeNothing_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Modifiers>("modifiers");
        QTest::addColumn<QString>("reached");
        QTest::newRow("Tab") << Qt::Key_Tab << Modifiers() << u"readAloudButton"_s;
        QTest::newRow("Ctrl+Tab") << Qt::Key_Tab << Modifiers(Qt::ControlModifier) << u"readAloudButton"_s;
        QTest::newRow("Shift+Tab") << Qt::Key_Backtab << Modifiers(Qt::ShiftModifier) << u"readEachScanSwitch"_s;
        QTest::newRow("Ctrl+Shift+Tab") << Qt::Key_Backtab << Modifiers(Qt::ControlModifier | Qt::ShiftModifier)
                                        << u"readEachScanSwitch"_s;
    }
    void tabKeysLeaveTheTextAreaAndTypeNothing()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Modifiers, modifiers);
        QFETCH(QString, reached);
        openHome();
        m_app->bleResultProvider()->updateState(u"Scanned. "_s);
        auto *area = findChild<ScannedTextArea>(u"scannedText"_s);
        // The focus is set as if by Tab, which is how a keyboard user arrives in the area and must
        // be able to leave it.
        area->setFocus(Qt::TabFocusReason);
        area->moveCursor(QTextCursor::End);
        QTest::keyClick(area, key, modifiers);
        QCOMPARE(focusName(), reached);
        QCOMPARE(m_app->bleResultProvider()->text(), u"Scanned. "_s);
    }

    // With the switch on (and remembered), each scan is read as it lands; off, none is, yet the
    // last one can still be heard again.
    void theReadEachScanSwitchReadsScansAsTheyArrive()
    {
        openHome();
        // One known voice in English, so that the requests to speak do not depend on the voices
        // found at start.
        home()->speech()->setVoices({{u"Zira"_s, u"en-US"_s}}, {u"en-US"_s, u"English Zira"_s});
        auto *readEach = findChild<QCheckBox>(u"readEachScanSwitch"_s);
        QVERIFY(!readEach->isChecked());
        m_tts->requests.clear();
        m_app->bleResultProvider()->updateState(u"Not read. "_s);
        // The requests are joined, so that "speak" is found in any of them, whatever text follows
        // it.
        QVERIFY(!m_tts->requests.join(u'|').contains(u"speak"_s));
        readEach->click();
        QCOMPARE(SharedPreUtils::getReadEachScan(), true);
        // The setting takes effect with the very next scan, and only that scan is read, not the
        // text before it.
        m_app->bleResultProvider()->updateState(u"Read at once. "_s);
        QCOMPARE(m_tts->requests.last(), u"speak Read at once. "_s);
        // The reading is started and finished, so that the repeat below begins from silence.
        m_tts->onStart();
        m_tts->onCompletion();
        m_tts->requests.clear();
        // Ctrl+Shift+R says the last scan again. The switch plays no part in this.
        QTest::keyClick(findChild<ScannedTextArea>(u"scannedText"_s), Qt::Key_R,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(m_tts->requests.last(), u"speak Read at once. "_s);
    }

    // Each action has its key on the home screen.
    void everyActionHasAKey_data()
    {
        // The first word of the outcome chooses the check in the test: "speak", "clipboard",
        // "text" or "screen". What follows it is the value expected, and for "text " that is
        // nothing.
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("F5: read aloud") << QKeyCombination(Qt::Key_F5) << u"speak Alpha beta. Gamma."_s;
        QTest::newRow("Shift+F5: from the caret") << QKeyCombination(Qt::SHIFT, Qt::Key_F5) << u"speak Gamma."_s;
        QTest::newRow("Ctrl+Shift+C: copy all")
            << QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_C) << u"clipboard Alpha beta. Gamma."_s;
        QTest::newRow("Ctrl+Shift+Delete: clear")
            << QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Delete) << u"text "_s;
        QTest::newRow("Ctrl+L: scan languages") << QKeyCombination(Qt::CTRL, Qt::Key_L) << u"screen LandPage"_s;
        QTest::newRow("Ctrl+Shift+L: read voices")
            << QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_L) << u"screen LandPage"_s;
    }
    void everyActionHasAKey()
    {
        QFETCH(QKeyCombination, key);
        QFETCH(QString, outcome);
        openHome();
        m_app->bleResultProvider()->updateState(u"Alpha beta. Gamma."_s);
        // The key goes to the text area, which has keys of its own. Those of the screen must work
        // from there too, since that is where the focus mostly is when editing.
        auto *area = findChild<ScannedTextArea>(u"scannedText"_s);
        area->setFocus();
        QTextCursor caret = area->textCursor();
        // Position 12 is the G of "Gamma.": "Alpha beta." takes 0 to 10 and the space 11. Shift+F5
        // starts there, while F5 ignores the caret.
        caret.setPosition(12);
        area->setTextCursor(caret);
        m_tts->requests.clear();
        QTest::keyClick(area, key.key(), key.keyboardModifiers());
        // The text to speak is the fourth request of a reading. value() gives an empty string when
        // there are fewer, so a missing reading fails the comparison instead of going out of
        // range.
        if (outcome.startsWith(u"speak"_s))
            QCOMPARE(m_tts->requests.value(3), outcome);
        else if (outcome.startsWith(u"clipboard"_s))
            QCOMPARE(u"clipboard "_s + QGuiApplication::clipboard()->text(), outcome);
        else if (outcome.startsWith(u"text"_s))
            QCOMPARE(u"text "_s + m_app->bleResultProvider()->text(), outcome);
        else
            QTRY_COMPARE(QString::fromLatin1(m_app->navigator()->top()->metaObject()->className()).section(u"::"_s, -1),
                         outcome.mid(7));
    }

    // Shift+F5 and the context menu read the selection; Escape stops, and waiting scans with it.
    void theSelectionIsReadAndEscapeStops()
    {
        openHome();
        home()->speech()->setVoices({{u"Zira"_s, u"en-US"_s}}, {u"en-US"_s, u"English Zira"_s});
        m_app->bleResultProvider()->updateState(u"Alpha beta. Gamma."_s);
        auto *area = findChild<ScannedTextArea>(u"scannedText"_s);
        area->setFocus();
        // Positions 6 to 11 hold "beta.", including the full stop: the engine must be given
        // exactly these five characters.
        QTextCursor selection = area->textCursor();
        selection.setPosition(6);
        selection.setPosition(11, QTextCursor::KeepAnchor);
        area->setTextCursor(selection);
        m_tts->requests.clear();
        QTest::keyClick(area, Qt::Key_F5, Qt::ShiftModifier);
        QCOMPARE(m_tts->requests.value(3), u"speak beta."_s);
        m_tts->onStart();
        m_tts->requests.clear();
        QTest::keyClick(area, Qt::Key_Escape);
        // The whole list is compared: one "stop" and no new piece of text after it.
        QCOMPARE(m_tts->requests, QStringList{u"stop"_s});
        // The engine's answer to the stop. It ends the first reading, so that the one from the
        // menu starts anew.
        m_tts->onCancel();

        // A menu asked for by the keyboard, placed at the caret, as the menu key would do it.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, area->cursorRect().center(),
                                  area->viewport()->mapToGlobal(area->cursorRect().center()));
        QApplication::sendEvent(area->viewport(), &menuKey);
        QMenu *menu = nullptr;
        // The menu is assigned inside the polled condition, so it is kept as soon as a popup is up
        // and can be used below.
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QStringList entries;
        for (QAction *action : menu->actions())
            entries.append(action->text());
        QCOMPARE(entries.mid(0, 2),
                 (QStringList{S::current().text_read_from_here(), S::current().text_read_selection()}));
        m_tts->requests.clear();
        // The second entry reads the selection. That it speaks "beta." again also shows that the
        // selection outlived the first reading.
        menu->actions().at(1)->trigger();
        menu->close();
        QCOMPARE(m_tts->requests.value(3), u"speak beta."_s);
    }

    // Ctrl+plus, Ctrl+minus and Ctrl with the wheel change the text's size, Ctrl+0 gives the
    // interface's size back; the size is remembered, and the caret stays in view.
    void theTextSizeFollowsTheZoomKeysAndTheWheel()
    {
        openHome();
        // 300 lines are far more than the view can hold, so with the caret at the end a change of
        // size could easily push it out of sight.
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines.append(u"Line %1"_s.arg(i));
        scanned_text::load(m_app->bleResultProvider()->textModel(), lines.join(u'\n'));
        auto *area = findChild<ScannedTextArea>(u"scannedText"_s);
        area->setFocus();
        area->moveCursor(QTextCursor::End);
        const double interfaceSize = area->font().pointSizeF();
        QTest::keyClick(area, Qt::Key_Plus, Qt::ControlModifier);
        const double larger = area->font().pointSizeF();
        QVERIFY(larger > interfaceSize);
        // The size saved is the very size shown, not the number of steps, so a later start can use
        // it as it is.
        QCOMPARE(SharedPreUtils::getReadingTextSize(), larger);
        // The plus sign often shares its key with the equals sign. Ctrl with that key has to
        // enlarge even when Shift is not held.
        QTest::keyClick(area, Qt::Key_Equal, Qt::ControlModifier);
        QVERIFY(area->font().pointSizeF() > larger);
        QTest::keyClick(area, Qt::Key_Minus, Qt::ControlModifier);
        // One step down undoes one step up exactly: from the second size back to the first.
        QCOMPARE(area->font().pointSizeF(), larger);
        // An angle of 240 is two notches of a common wheel, turned away from the user, which
        // enlarges the text.
        QWheelEvent wheel(QPointF(20, 20), area->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 240),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        // Sent to the viewport, since that is the widget under the mouse in a scroll area.
        QApplication::sendEvent(area->viewport(), &wheel);
        QVERIFY(area->font().pointSizeF() > larger);
        QVERIFY(area->viewport()->rect().contains(area->cursorRect()));
        // Assistive technology reads the size and family from the text's attributes.
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(area)->textInterface();
        // Filled by attributes() with the stretch of text that shares them. Asked at offset 3, it
        // has to report the whole text, from 0 to its length.
        int start = -1;
        int end = -1;
        const QString attributes = text->attributes(3, &start, &end);
        QVERIFY2(attributes.contains(u"font-size:%1pt;"_s.arg(qRound(area->font().pointSizeF()))),
                 qPrintable(attributes));
        QVERIFY2(attributes.contains(u"font-family:\""_s + area->font().families().value(0, area->font().family())),
                 qPrintable(attributes));
        QCOMPARE(start, 0);
        QCOMPARE(end, text->characterCount());
        QTest::keyClick(area, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(area->font().pointSizeF(), interfaceSize);
        // Ctrl+0 removes the saved size instead of storing the present one, so the text goes on
        // following the interface if that changes.
        QCOMPARE(SharedPreUtils::getReadingTextSize(), std::nullopt);
    }

    // Ctrl+F opens the find bar over the text, its field focused; Escape gives the text area the
    // focus back with the match chosen. Ctrl+S opens the save dialog.
    void theKeysFindAndSaveTheText()
    {
        // A native save dialog would not be among the app's children, and the test could not find
        // or close it. The attribute holds for the whole process from here on.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        openHome();
        scanned_text::load(m_app->bleResultProvider()->textModel(), u"Find the needle here"_s);
        auto *area = findChild<ScannedTextArea>(u"scannedText"_s);
        area->setFocus();
        QTest::keyClick(area, Qt::Key_F, Qt::ControlModifier);
        auto *bar = findChild<QWidget>(u"findBar"_s);
        QVERIFY(bar->isVisible());
        // The field itself may be nested anywhere in the bar, so the test asks only that the focus
        // is somewhere inside.
        QVERIFY(bar->isAncestorOf(QApplication::focusWidget()));
        // Typed into whatever has the focus. The match is selected in the text area while the word
        // is being typed, without Enter.
        QTest::keyClicks(QApplication::focusWidget(), u"needle"_s);
        QCOMPARE(area->textCursor().selectedText(), u"needle"_s);
        // The area draws no selection without the focus: the match is marked in its colours.
        const auto marks = [area] {
            QStringList marked;
            for (const QTextEdit::ExtraSelection &selection : area->extraSelections()) {
                // Picked out by colour, since the list of extra selections also serves for other
                // marks.
                if (selection.format.background().color() == area->palette().color(QPalette::Highlight))
                    marked.append(selection.cursor.selectedText());
            }
            return marked;
        };
        QCOMPARE(marks(), QStringList{u"needle"_s});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!bar->isVisible());
        QVERIFY(marks().isEmpty());
        QCOMPARE(QApplication::focusWidget(), area);
        // The match stays selected after the bar has closed, ready to be read, copied or replaced.
        QCOMPARE(area->textCursor().selectedText(), u"needle"_s);
        bool asked = false;
        // Set up before the key is pressed: should the key not return until the dialog closes, the
        // timer still runs in the dialog's own event loop and closes it. If no dialog is there,
        // "asked" stays false and the test fails.
        QTimer::singleShot(0, this, [this, &asked] {
            if (auto *dialog = m_app->findChild<QDialog *>(u"saveAsDialog"_s)) {
                asked = true;
                dialog->reject();
            }
        });
        QTest::keyClick(area, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(asked);
        QTRY_VERIFY(!m_app->findChild<QDialog *>(u"saveAsDialog"_s)
                    || !m_app->findChild<QDialog *>(u"saveAsDialog"_s)->isVisible());
    }

    // The lines of the text take the spacing chosen, from one line's height to two.
    void theTextsLinesTakeTheChosenSpacing()
    {
        openHome();
        scanned_text::load(m_app->bleResultProvider()->textModel(), u"Line one\nLine two"_s);
        auto *area = findChild<ScannedTextArea>(u"scannedText"_s);
        // Measures from the top of the caret in the first paragraph to that in the second. Both
        // are short enough for one line, so this is the distance of two lines.
        const auto lineDistance = [area] {
            QTextCursor at(area->document());
            const int first = area->cursorRect(at).top();
            at.movePosition(QTextCursor::NextBlock);
            return area->cursorRect(at).top() - first;
        };
        const int single = lineDistance();
        m_app->readingLook()->setLineSpacing(2.0);
        // One pixel of difference is allowed, because twice the height may be rounded when the
        // lines are laid out.
        QVERIFY2(qAbs(lineDistance() - 2 * single) <= 1, qPrintable(u"%1 %2"_s.arg(lineDistance()).arg(single)));
        m_app->readingLook()->setLineSpacing(1.0);
        // Going back has to give the first distance exactly, with nothing left over from the wider
        // setting.
        QCOMPARE(lineDistance(), single);
    }

    // With the line focus on, every line but the caret's, or the one being read, is veiled.
    void theLineFocusDimsAllButTheLineInFocus()
    {
        openHome();
        scanned_text::load(m_app->bleResultProvider()->textModel(), u"Line one\nLine two\nLine three\nLine four"_s);
        auto *area = findChild<ScannedTextArea>(u"scannedText"_s);
        area->setFocus();
        // The caret is in the first line, so that is the line in focus until a spoken word takes
        // over.
        area->moveCursor(QTextCursor::Start);
        m_app->readingLook()->setLineFocus(true);
        QCOMPARE(SharedPreUtils::getReadingLineFocus(), true);
        const QRgb background = area->palette().color(QPalette::Base).rgb();
        // The strongest contrast with the background within the line of a position.
        const auto ink = [&](int position) {
            // Judged by the picture, not by formats: the veil may be painted in any way as long as
            // the text under it comes out fainter.
            QTextCursor at(area->document());
            at.setPosition(position);
            const QRect line = area->cursorRect(at);
            const QImage view = area->viewport()->grab().toImage();
            // A contrast of 1 means equal colours, so an empty line ends up with 1.
            double strongest = 1;
            for (int y = line.top() + 1; y < line.bottom(); ++y) {
                // The rows and columns of the picture are device pixels while the line's rectangle
                // is in logical ones, hence the factor. On a screen with ratio 2 the first 80
                // logical pixels are 160 columns.
                for (int x = 0; x < 80 * view.devicePixelRatio(); ++x)
                    strongest =
                        std::max(strongest, contrast(view.pixel(x, int(y * view.devicePixelRatio())), background));
            }
            return strongest;
        };
        // The two lines before it take 9 characters each with their line breaks, so the third line
        // starts at 18 and 19 is just behind its first letter.
        const int third = int(QStringLiteral("Line one\nLine two\n").size()) + 1;
        QVERIFY2(ink(0) > 2 * ink(third), qPrintable(u"%1 %2"_s.arg(ink(0)).arg(ink(third))));
        // The caret has not moved from the first line: the position being read has to win over it.
        area->setFocusPosition(third); // the word being read
        QVERIFY2(ink(third) > 2 * ink(0), qPrintable(u"%1 %2"_s.arg(ink(third)).arg(ink(0))));
        m_app->readingLook()->setLineFocus(false);
        QVERIFY2(ink(0) > 10 && ink(third) > 10, qPrintable(u"%1 %2"_s.arg(ink(0)).arg(ink(third)))); // none veiled
    }

    // A new scan comes into view while the view or the caret is at the end; scrolled up to read
    // or edit, the view stays where it is.
    void newScansComeIntoView_data()
    {
        // The name of the place selects where caret and view are put. What decides is the end: one
        // of the two being there is enough for the view to follow.
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("follows");
        QTest::newRow("view and caret at the end") << u"end"_s << true;
        QTest::newRow("caret at the end, view scrolled up") << u"caret at the end"_s << true;
        QTest::newRow("scrolled up to read") << u"scrolled up"_s << false;
        QTest::newRow("editing further up") << u"editing"_s << false;
    }
    void newScansComeIntoView()
    {
        QFETCH(QString, where);
        QFETCH(bool, follows);
        openHome();
        QStringList lines;
        // Far more lines than fit, so that the view has somewhere to scroll and "at the end"
        // differs from "at the top".
        for (int i = 0; i < 200; ++i)
            lines.append(u"Line %1 of the earlier scans."_s.arg(i));
        scanned_text::load(m_app->bleResultProvider()->textModel(), lines.join(u'\n'));
        auto *area = findChild<ScannedTextArea>(u"scannedText"_s);
        QScrollBar *scrollBar = area->verticalScrollBar();
        QTextCursor caret = area->textCursor();
        const bool caretAtEnd = where == u"end"_s || where == u"caret at the end"_s;
        // characterCount() includes the final paragraph mark, so one less is the last place for a
        // caret. Position 40 lies in the second line, since the first takes 28 characters and its
        // line break.
        caret.setPosition(caretAtEnd ? area->document()->characterCount() - 1 : where == u"editing"_s ? 40 : 0);
        area->setTextCursor(caret);
        if (where == u"editing"_s)
            QTest::keyClick(area, Qt::Key_X);
        // Set after the caret and the typed letter, because both bring the caret into view and
        // would undo the scrolling.
        scrollBar->setValue(where == u"end"_s ? scrollBar->maximum() : 1);
        // Read back instead of assumed: a value beyond the range would have been clamped.
        const int before = scrollBar->value();
        m_app->bleResultProvider()->updateState(u"\nA new scan at the end."_s);
        // Lets layout and scrolling that were put off take place, so that a view which moves late
        // is caught as well.
        QCoreApplication::processEvents();
        if (follows) {
            QCOMPARE(scrollBar->value(), scrollBar->maximum());
            QVERIFY(scrollBar->value() > before);
        } else {
            QCOMPARE(scrollBar->value(), before);
        }
    }

    // The texts are given as functions of S and not as strings, because each row is checked in two
    // languages and has to be worked out anew after each change.
    void everyControlIsNamedInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QAccessible::Role>("role"); // NoRole: the row's own class gives it
        QTest::addColumn<Name>("name");
        QTest::addColumn<Name>("tooltip");
        QTest::addColumn<Name>("description");
        // Stands for "no text". For the tooltip this is checked, while an empty description is
        // passed over by the test.
        const Name none = [](const S &) { return QString(); };
        // Shown on hover: the name, and the key where the control has one.
        // Keys as the platform writes them in the interface language ("Strg+L" in German).
        const auto shown = [](QString (S::*name)() const, const QString &key = QString()) {
            return Name([name, key](const S &s) -> QString {
                // Turned into text inside the function, at the time of the check: the names of the
                // keys change with the interface language too.
                const QString native = QKeySequence(key).toString(QKeySequence::NativeText);
                return key.isEmpty() ? (s.*name)() : (s.*name)() + u" ("_s + native + u')';
            });
        };
        // A row shows its value next to its label and has no tooltip, so its key is told in the
        // description.
        const auto shortcut = [](const QString &key) {
            return Name(
                [key](const S &s) { return s.text_shortcut(QKeySequence(key).toString(QKeySequence::NativeText)); });
        };
        // The export entries say first what they do and then which key does it, in one
        // description.
        const auto exportHint = [](const QString &key) {
            return Name([key](const S &s) -> QString {
                return s.text_export_hint() + u' '
                    + s.text_shortcut(QKeySequence(key).toString(QKeySequence::NativeText));
            });
        };
        // A short name for the role shared by most of the rows below.
        const auto button = QAccessible::Button;
        QTest::newRow("connect") << u"connectButton"_s << button << Name([](const S &s) { return s.text_connect(); })
                                 << none << none;
        QTest::newRow("settings") << u"settingsButton"_s << button << Name([](const S &s) { return s.text_settings(); })
                                  << shown(&S::text_settings) << none;
        QTest::newRow("scan language") << u"scanLanguageRow"_s << QAccessible::NoRole
                                       << Name([](const S &s) -> QString {
                                              return s.text_scan_language() + u" English(US)"_s;
                                          })
                                       << none << shortcut(u"Ctrl+L"_s);
        QTest::newRow("read voice") << u"readVoiceRow"_s << QAccessible::NoRole << Name([](const S &s) -> QString {
            return s.text_read_voice() + u" English(US)"_s;
        }) << none << shortcut(u"Ctrl+Shift+L"_s);
        QTest::newRow("type into other programs")
            << u"typeIntoAppsSwitch"_s << QAccessible::CheckBox
            << Name([](const S &s) { return s.text_type_into_apps(); }) << none << none;
        QTest::newRow("read each scan aloud")
            << u"readEachScanSwitch"_s << QAccessible::CheckBox
            << Name([](const S &s) { return s.text_read_each_scan(); }) << none << none;
        QTest::newRow("text area") << u"scannedText"_s << QAccessible::EditableText
                                   << Name([](const S &s) { return s.text_scanned_text(); }) << none << none;
        // A button without a description of its own is described by its tooltip: its key is heard.
        QTest::newRow("read aloud") << u"readAloudButton"_s << button
                                    << Name([](const S &s) { return s.text_read_aloud(); })
                                    << shown(&S::text_read_aloud, u"F5"_s) << shown(&S::text_read_aloud, u"F5"_s);
        QTest::newRow("repeat the last scan")
            << u"repeatScanButton"_s << button << Name([](const S &s) { return s.text_repeat_last_scan(); })
            << shown(&S::text_repeat_last_scan, u"Ctrl+Shift+R"_s)
            << shown(&S::text_repeat_last_scan, u"Ctrl+Shift+R"_s);
        QTest::newRow("copy") << u"copyButton"_s << button << Name([](const S &s) { return s.text_copy_text(); })
                              << shown(&S::text_copy_text, u"Ctrl+Shift+C"_s) << none;
        QTest::newRow("speed") << u"speedButton"_s << button << Name([](const S &s) { return s.text_speech_speed(); })
                               << shown(&S::text_speech_speed) << none;
        QTest::newRow("clear") << u"clearButton"_s << button << Name([](const S &s) { return s.text_clear_text(); })
                               << shown(&S::text_clear_text, u"Ctrl+Shift+Delete"_s) << none;
        QTest::newRow("txt") << u"exportEntry0"_s << button << Name([](const S &s) { return s.text_txt(); })
                             << shown(&S::text_txt, u"Ctrl+Shift+T"_s) << exportHint(u"Ctrl+Shift+T"_s);
        QTest::newRow("Word") << u"exportEntry1"_s << button << Name([](const S &s) { return s.text_word(); })
                              << shown(&S::text_word, u"Ctrl+Shift+W"_s) << exportHint(u"Ctrl+Shift+W"_s);
        QTest::newRow("PDF") << u"exportEntry2"_s << button << Name([](const S &s) { return s.text_pdf(); })
                             << shown(&S::text_pdf, u"Ctrl+Shift+P"_s) << exportHint(u"Ctrl+Shift+P"_s);
    }
    void everyControlIsNamedInTheInterfaceLanguage()
    {
        QFETCH(QString, control);
        QFETCH(QAccessible::Role, role);
        QFETCH(Name, name);
        QFETCH(Name, tooltip);
        QFETCH(Name, description);
        openHome();
        auto *widget = findChild<QWidget>(control);
        // Queried once and kept through both languages: the names have to change on the interface
        // a screen reader already holds.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        if (role != QAccessible::NoRole)
            QCOMPARE(accessible->role(), role);
        // English first, then German, so the second pass also shows that the controls are renamed
        // while the screen is open.
        for (const QString &language : {u"en"_s, u"de"_s}) {
            m_app->languageProvider()->changeLanguage(language);
            const S &texts = S::current();
            // Without this an empty text in S would agree with an unnamed control and the row
            // would pass.
            QVERIFY(!name(texts).isEmpty());
            QCOMPARE(accessible->text(QAccessible::Name), name(texts));
            QCOMPARE(widget->toolTip(), tooltip(texts));
            // Rows without a description are skipped, since Qt may put the tooltip in its place
            // and the result would not be empty.
            if (!description(texts).isEmpty())
                QCOMPARE(accessible->text(QAccessible::Description), description(texts));
        }
    }

    void theTypeIntoAppsSwitchIsRememberedAndSaysWhyItCannotWork_data()
    {
        using Support = platform::TextInjector::Support;
        QTest::addColumn<Support>("support");
        QTest::addColumn<Name>("reason");
        // For a system where typing works the reason is empty. The same comparisons then demand
        // that there is no toast and no tooltip.
        QTest::newRow("typing works") << Support::Supported << Name([](const S &) { return QString(); });
        QTest::newRow("Wayland") << Support::WaylandSession
                                 << Name([](const S &s) { return s.text_type_into_apps_wayland(); });
        QTest::newRow("no libxdo") << Support::LibraryMissing
                                   << Name([](const S &s) { return s.text_type_into_apps_no_library(); });
    }
    void theTypeIntoAppsSwitchIsRememberedAndSaysWhyItCannotWork()
    {
        QFETCH(platform::TextInjector::Support, support);
        QFETCH(Name, reason);
        // Has to be in place before the app starts, as the switch is already enabled or disabled
        // when the screen appears.
        m_typing->supportAnswer = support;
        const bool works = support == platform::TextInjector::Support::Supported;
        if (!works)
            SharedPreUtils::setTypeIntoApps(true); // switched on in an earlier session
        openHome();
        auto *typeIntoApps = findChild<QCheckBox>(u"typeIntoAppsSwitch"_s);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(typeIntoApps);
        QVERIFY(accessible->state().checkable);
        // Off in all three rows, for different reasons: where typing works it was never switched
        // on, and elsewhere the saved "on" must not be shown as if it were in effect.
        QVERIFY(!accessible->state().checked);
        QCOMPARE(typeIntoApps->isEnabled(), works);
        // The reason is told once at start, as the setting saved earlier cannot be honoured now.
        QCOMPARE(toast(), reason(S::current()));
        for (const QString &language : {u"en"_s, u"de"_s}) {
            m_app->languageProvider()->changeLanguage(language);
            // Tooltip and description have to follow the language although the switch itself has
            // not changed.
            QCOMPARE(typeIntoApps->toolTip(), reason(S::current()));
            QCOMPARE(accessible->text(QAccessible::Description), reason(S::current()));
        }
        if (works) {
            // Space on the focused switch, as a keyboard user turns it on.
            typeIntoApps->setFocus(Qt::TabFocusReason);
            QTest::keyClick(typeIntoApps, Qt::Key_Space);
            QVERIFY(accessible->state().checked);
        }
        // True in every row: switched on by the Space key where it works, and kept from the
        // earlier session where it does not. The user's wish is not lost because one session could
        // not meet it.
        QCOMPARE(SharedPreUtils::getTypeIntoApps(), true);
        // What is in effect is a matter of its own: only a system that supports typing has it on.
        QVERIFY(m_app->typeIntoAppsProvider()->isOn() == works);
    }

    void theSpeedSliderIsNamed()
    {
        openHome();
        findChild<QToolButton>(u"speedButton"_s)->click();
        // Found from the app, since the search goes down through all children and the dialog is
        // one of them.
        auto *slider = findChild<QSlider>(u"speedSlider"_s);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(slider);
        QCOMPARE(accessible->role(), QAccessible::Slider);
        QCOMPARE(accessible->text(QAccessible::Name), u"Speech speed control"_s);
    }

    // The highlight tells sighted users which format was used last. It must not make the entries
    // look like switches to a screen reader, as pressing one always exports.
    void theExportHighlightShowsWithoutACheckedState()
    {
        openHome();
        auto *bar = findChild<HomeBottomNavWidget>(u"exportBar"_s);
        const auto entry = [this](int index) { return findChild<QToolButton>(u"exportEntry%1"_s.arg(index)); };
        // Pictures from before the export, with the highlight on the first entry, to compare with
        // those after it.
        const QImage txt = entry(0)->grab().toImage();
        const QImage pdf = entry(2)->grab().toImage();
        m_app->bleResultProvider()->updateState(u"Export me."_s);
        QCoro::waitFor(bar->_onTabTapped(2));
        QCOMPARE(bar->selectedIndex(), 2);
        // The highlight went with the export from txt to PDF: both look different now.
        QVERIFY(entry(0)->grab().toImage() != txt);
        QVERIFY(entry(2)->grab().toImage() != pdf);
        // Asked in two ways: of the button itself and of what assistive technology is told about
        // it.
        for (int index = 0; index < 3; ++index) {
            QVERIFY(!entry(index)->isCheckable());
            QVERIFY(!QAccessible::queryAccessibleInterface(entry(index))->state().checkable);
        }
    }

    // Leads the button through the states idle, playing, paused, playing and finished, and
    // compares at each step the checked state, the description and the announcement.
    void readAloudIsCheckedAndSaysWhetherItPlaysOrIsPaused()
    {
        openHome();
        m_app->bleResultProvider()->updateState(u"Text"_s);
        auto *button = findChild<QToolButton>(u"readAloudButton"_s);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QVERIFY(accessible->state().checkable);
        // Functions rather than values, so that the state is read afresh at each step.
        const auto checked = [&] { return accessible->state().checked; };
        const auto described = [&] { return accessible->text(QAccessible::Description); };
        button->click(); // asks the engine to speak; the state follows the engine's answer
        QVERIFY(m_tts->requests.contains(u"speak Text"_s));
        QVERIFY(!checked());
        m_tts->onStart();
        QVERIFY(checked());
        QCOMPARE(described(), u"Playing"_s);
        QCOMPARE(m_app->announcer()->message(), u"Playing"_s); // and announced
        // Drawn the same checked or not: the animated icon alone shows the speech.
        const QImage speaking = button->grab().toImage();
        // Changed by hand for the picture only. setChecked() is no click, so the speech goes on
        // undisturbed.
        button->setChecked(false);
        QCOMPARE(button->grab().toImage(), speaking);
        // Back to what the speech says, so that the click below starts from the true state.
        button->setChecked(true);
        button->click(); // pauses
        QVERIFY(m_tts->requests.contains(u"pause"_s));
        QVERIFY(!checked());
        QCOMPARE(described(), u"Paused"_s);
        QCOMPARE(m_app->announcer()->message(), u"Paused"_s);
        // The engine reports that it goes on after the pause; as with the start, the button
        // follows this report.
        m_tts->onContinue();
        QVERIFY(checked());
        QCOMPARE(described(), u"Playing"_s);
        QCOMPARE(m_app->announcer()->message(), u"Playing"_s);
        m_app->languageProvider()->changeLanguage(u"de"_s);
        QCOMPARE(described(), u"Wird vorgelesen"_s);
        QCOMPARE(m_app->announcer()->message(), u"Playing"_s); // the same state is not announced again
        m_tts->onCompletion();
        QVERIFY(!checked());
        // Stopped: neither (Qt then describes it by its tooltip).
        QVERIFY2(described() != u"Wird vorgelesen"_s && described() != u"Angehalten"_s, qPrintable(described()));
    }

    // Covers both Enter keys, Return and the one of the keypad, and four kinds of result: a toast,
    // the settings, the pairing screen and a file.
    void enterActivatesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Modifiers>("modifiers");
        QTest::addColumn<QString>("toastShown");
        QTest::addColumn<QString>("screenOnTop");
        QTest::addColumn<int>("filesOpened");
        QTest::newRow("Return on copy") << u"copyButton"_s << Qt::Key_Return << Modifiers() << u"Copy Successfully!"_s
                                        << u"scrivio::HomePage"_s << 0;
        QTest::newRow("keypad Enter on settings")
            << u"settingsButton"_s << Qt::Key_Enter << Modifiers(Qt::KeypadModifier) << QString()
            << u"scrivio::setPage"_s << 0;
        QTest::newRow("Return on Connect")
            << u"connectButton"_s << Qt::Key_Return << Modifiers() << QString() << u"scrivio::BleScanPage"_s << 0;
        QTest::newRow("Return on the Word entry")
            << u"exportEntry1"_s << Qt::Key_Return << Modifiers() << QString() << u"scrivio::HomePage"_s << 1;
    }
    void enterActivatesTheFocusedButton()
    {
        QFETCH(QString, control);
        QFETCH(Qt::Key, key);
        QFETCH(Modifiers, modifiers);
        QFETCH(QString, toastShown);
        QFETCH(QString, screenOnTop);
        QFETCH(int, filesOpened);
        openHome();
        // Copy and export refuse an empty text with a toast, so there has to be something to work
        // on.
        m_app->bleResultProvider()->updateState(u"Scanned. "_s);
        auto *widget = findChild<QWidget>(control);
        widget->setFocus(Qt::TabFocusReason);
        QTest::keyClick(widget, key, modifiers);
        QCOMPARE(toast(), toastShown);
        // Compared by class name, so that one column can name pages of different types.
        QCOMPARE(m_app->navigator()->top()->metaObject()->className(), screenOnTop.toLatin1());
        // An export is written in the background of the event loop, so its file may be opened a
        // little later. The rows that expect 0 pass at once.
        QTRY_COMPARE(m_launcher->launched.size(), filesOpened);
    }

    // Return does two things here: on the speed button it opens the dialog, and inside the dialog
    // it confirms, even though the slider has the focus.
    void enterInTheSpeedDialogKeepsItsDefaultButton()
    {
        openHome();
        auto *speed = findChild<QToolButton>(u"speedButton"_s);
        speed->setFocus(Qt::TabFocusReason);
        QTest::keyClick(speed, Qt::Key_Return);
        auto *dialog = m_app->findChild<QDialog *>();
        // Still open after the key: the Return that opened the dialog must not confirm it as well.
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto *slider = dialog->findChild<QSlider *>(u"speedSlider"_s);
        QTRY_COMPARE(QApplication::focusWidget(), slider);
        // One step to the right takes the slider from 5 to 6. The speed of 0.6 at the end shows
        // that the value was applied and not dropped.
        QTest::keyClick(slider, Qt::Key_Right);
        QTest::keyClick(slider, Qt::Key_Return); // the default button confirms
        QCOMPARE(home()->speech()->playSpeed(), 0.6);
    }

    // The first export entry is highlighted from the start and the second is not, so the ring is
    // checked against both backgrounds.
    void focusedControlsShowARingOfEnoughContrast_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("Connect") << u"connectButton"_s;
        QTest::newRow("settings") << u"settingsButton"_s;
        QTest::newRow("copy") << u"copyButton"_s;
        QTest::newRow("text area") << u"scannedText"_s;
        QTest::newRow("highlighted export entry") << u"exportEntry0"_s;
        QTest::newRow("export entry") << u"exportEntry1"_s;
        QTest::newRow("speed slider") << u"speedSlider"_s;
        QTest::newRow("confirm") << u"confirm"_s;
    }
    void focusedControlsShowARingOfEnoughContrast()
    {
        QFETCH(QString, control);
        openHome();
        QWidget *widget = nullptr;
        // The focus has to rest on another control for the first picture. That is the copy button,
        // except when the copy button itself is under test.
        QWidget *elsewhere = findChild<QWidget>(control == u"copyButton"_s ? u"clearButton"_s : u"copyButton"_s);
        // These two exist only while the dialog is open, and the place to rest the focus must be
        // in the same window.
        if (control == u"speedSlider"_s || control == u"confirm"_s) {
            findChild<QToolButton>(u"speedButton"_s)->click();
            auto *dialog = m_app->findChild<QDialog *>();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            widget = control == u"confirm"_s ? static_cast<QWidget *>(button(dialog, S::current().text_confirm()))
                                             : dialog->findChild<QSlider *>();
            elsewhere = button(dialog, S::current().text_cancel());
        } else {
            widget = findChild<QWidget>(control);
        }
        // The control with what surrounds it, as the screen shows it.
        const auto shot = [widget] {
            // Four pixels more on each side, taken from the parent's picture, because a ring may
            // be drawn outside the control's own rectangle.
            const QRect around = widget->geometry().adjusted(-4, -4, 4, 4);
            return widget->parentWidget()->grab(around).toImage();
        };
        elsewhere->setFocus(Qt::TabFocusReason);
        // Polled, so that the picture without the ring is not taken while the focus is still on
        // its way.
        QTRY_VERIFY(elsewhere->hasFocus());
        const QImage unfocused = shot();
        widget->setFocus(Qt::TabFocusReason);
        QVERIFY(widget->hasFocus());
        const QImage focused = shot();
        // The ring: pixels that, once focused, stand out at 3:1 or better from what was there.
        const int ring = test::ringPixels(focused, unfocused);
        // At least a line of the ring's width along half the outline.
        QVERIFY2(ring >= kFocusRingWidth * (widget->width() + widget->height()), qPrintable(QString::number(ring)));
    }

    void theSpokenWordIsMarkedWordByWord()
    {
        openHome();
        auto *area = findChild<ScannedTextArea>(u"scannedText"_s);
        QTextEdit::ExtraSelection other; // another extra selection, which stays
        other.cursor = QTextCursor(area->document());
        other.format.setProperty(QTextFormat::FullWidthSelection, true);
        area->setExtraSelections({other});
        // Started after the other selection was set, to show that marking a word adds to the list
        // and does not replace it.
        const QString spoken = startReading(kReadSession);
        // The first line has 400 words of 6 characters, 2400 in all, and is kept in two
        // paragraphs. The second paragraph carries the property that says it belongs to the one
        // before.
        const QTextBlock joined = area->document()->findBlockByNumber(1);
        QVERIFY(joined.blockFormat().boolProperty(scanned_text::kSoftJoinProperty));
        // The words on both sides of the join. The text is searched for them, so the test holds
        // wherever the cut falls.
        const QString beforeJoin = joined.previous().text().split(u' ', Qt::SkipEmptyParts).last();
        const QString afterJoin = joined.text().section(u' ', 0, 0);
        // Engines speak CJK text a few characters at a time, which may end at a soft join or
        // run across it.
        const QString cjk = cjkRun(2100);
        // The CJK line is cut after exactly this many characters: "cut - 1" is the last one before
        // the join and "cut" the first one behind it.
        const int cut = scanned_text::kSoftJoinLength;
        // The engine's text has no break at a join but the document does, and selectedText() shows
        // it as a paragraph separator. The mark across the join is thus expected to read one
        // character longer than the word spoken.
        const QString acrossJoin = cjk.mid(cut - 1, 1) + QChar::ParagraphSeparator + cjk.mid(cut, 1);
        // Pairs of the word the engine reports and the text the mark then covers. They are in the
        // order of the text, which the loop relies on.
        const QList<std::pair<QString, QString>> spokenAndMarked{{u"w0001"_s, u"w0001"_s},
                                                                 {beforeJoin, beforeJoin},
                                                                 {afterJoin, afterJoin},
                                                                 {u"w0400"_s, u"w0400"_s},
                                                                 {cjk.mid(cut - 2, 2), cjk.mid(cut - 2, 2)},
                                                                 {cjk.mid(cut - 1, 2), acrossJoin},
                                                                 {cjk.mid(cut, 2), cjk.mid(cut, 2)},
                                                                 {u"Second"_s, u"Second"_s},
                                                                 {u"after"_s, u"after"_s}};
        // A selection made by the user, from 3 to 9. Reading must leave it alone, since it may be
        // what the user wants to copy or edit next.
        QTextCursor selection = area->textCursor();
        selection.setPosition(3);
        selection.setPosition(9, QTextCursor::KeepAnchor);
        area->setTextCursor(selection);

        // Less than any position, so that the first word, at 0, counts as further on.
        int previousStart = -1;
        for (const auto &[word, marked] : spokenAndMarked) {
            speak(spoken, word);
            const QTextCursor mark = markedRange();
            QCOMPARE(mark.selectedText(), marked);
            // The mark has to move forward each time. This catches a position that is right in its
            // letters but belongs to an earlier place.
            QVERIFY(mark.selectionStart() > previousStart);
            previousStart = mark.selectionStart();
            QCOMPARE(area->textCursor().anchor(), 3);
            QCOMPARE(area->textCursor().position(), 9);
            // Two each time, the foreign one and a single mark: the mark of the word before must
            // be gone.
            QCOMPARE(area->extraSelections().size(), 2);
        }
        m_tts->onCancel();
        QVERIFY(markedRange().isNull());
        // The end of the speech removes the mark alone and leaves the other selection in the list.
        QCOMPARE(area->extraSelections().size(), 1);
        QVERIFY(area->extraSelections().first().format.hasProperty(QTextFormat::FullWidthSelection));
    }

    void theMarkLastsWhileItsUtteranceMatchesTheText_data()
    {
        // "markStays" is about the word marked before the event, "laterWordsMarked" about a word
        // reported after it. After a pause or a scan both hold, after a new reading only the
        // second.
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("markStays");
        QTest::addColumn<bool>("laterWordsMarked");
        QTest::newRow("pause") << u"pause"_s << true << true;
        QTest::newRow("a scan from the pen") << u"scan"_s << true << true;
        QTest::newRow("stop") << u"cancel"_s << false << false;
        QTest::newRow("completion") << u"completion"_s << false << false;
        QTest::newRow("error") << u"error"_s << false << false;
        // Typed at the end: the later words' offsets still match, yet the utterance is done with.
        QTest::newRow("an edit by the user") << u"edit"_s << false << false;
        QTest::newRow("the next reading") << u"start"_s << false << true;
        QTest::newRow("a word the text does not hold there") << u"other word"_s << false << true;
    }
    void theMarkLastsWhileItsUtteranceMatchesTheText()
    {
        QFETCH(QString, event);
        QFETCH(bool, markStays);
        QFETCH(bool, laterWordsMarked);
        openHome();
        const QString spoken = startReading(kReadSession);
        // Marks a word from the beginning, leaving later ones in the same piece to be reported
        // after the event.
        speak(spoken, u"w0002"_s);
        QCOMPARE(markedRange().selectedText(), u"w0002"_s);
        if (event == u"pause"_s) {
            m_tts->onPause();
        } else if (event == u"scan"_s) {
            m_app->bleResultProvider()->updateState(u" More text."_s);
        } else if (event == u"cancel"_s) {
            m_tts->onCancel();
        } else if (event == u"completion"_s) {
            completeReading();
        } else if (event == u"error"_s) {
            m_tts->onError(u"no audio"_s);
        } else if (event == u"edit"_s) {
            auto *area = findChild<ScannedTextArea>(u"scannedText"_s);
            area->moveCursor(QTextCursor::End);
            QTest::keyClick(area, Qt::Key_X);
        } else if (event == u"start"_s) {
            // The first reading is finished before the button is pressed, because a click during
            // speech would pause it instead of starting a new one.
            completeReading();
            // currentPiece() counts from the first "speak" in the list. With the old requests
            // still there it would place the new reading behind the old one.
            m_tts->requests.clear();
            findChild<QToolButton>(u"readAloudButton"_s)->click();
            m_tts->onStart();
        } else {
            // The place is that of "w0003" but the word reported is "w0004". The text does not
            // agree with the report, so nothing may be marked for it.
            const int start = spoken.indexOf(u"w0003"_s);
            m_tts->onProgress(spoken, start, start + 5, u"w0004"_s);
        }
        // Without a mark, markedRange() gives a null cursor, whose selected text is empty.
        QCOMPARE(markedRange().selectedText(), markStays ? u"w0002"_s : QString());
        speak(spoken, u"w0200"_s); // in the first piece the engine is given
        QCOMPARE(markedRange().selectedText(), laterWordsMarked ? u"w0200"_s : QString());
    }

    // Lines that wrap: the view scrolls by lines laid out, not by paragraphs.
    void theViewFollowsTheSpokenWordOutOfSight_data()
    {
        QTest::addColumn<bool>("viewAtTheEnd");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("in view") << false << u"p003"_s << false;
        QTest::newRow("far below") << false << u"p150"_s << true;
        QTest::newRow("above") << true << u"p003"_s << true;
    }
    void theViewFollowsTheSpokenWordOutOfSight()
    {
        QFETCH(bool, viewAtTheEnd);
        QFETCH(QString, word);
        QFETCH(bool, scrolls);
        // Each paragraph begins with a number of its own, p001 to p200. The words behind it are
        // the same everywhere and only make it wrap.
        QStringList paragraphs;
        for (int number = 1; number <= 200; ++number)
            paragraphs.append(u"p%1 "_s.arg(number, 3, 10, QChar(u'0')) + numberedWords(1, 40));
        openHome();
        auto *area = findChild<ScannedTextArea>(u"scannedText"_s);
        const QString spoken = startReading(paragraphs.join(u'\n'));
        // Set so that scrolling can be shown to leave the selection alone: moving the caret would
        // be an easy way to scroll, but it would lose the selection.
        QTextCursor selection = area->textCursor();
        selection.setPosition(1);
        selection.setPosition(4, QTextCursor::KeepAnchor);
        area->setTextCursor(selection);
        QScrollBar *scrollBar = area->verticalScrollBar();
        // Scrolled after the reading has begun, so that the third paragraph lies above the view
        // when it is spoken.
        if (viewAtTheEnd)
            scrollBar->setValue(scrollBar->maximum());
        const int before = scrollBar->value();

        speak(spoken, word);
        QCOMPARE(scrollBar->value() != before, scrolls);
        // The copy is reduced to the beginning of the word, as cursorRect() measures at the
        // cursor's position and not over its selection.
        QTextCursor wordStart = markedRange();
        wordStart.setPosition(wordStart.selectionStart());
        const QRect shown = area->cursorRect(wordStart);
        QVERIFY2(area->viewport()->rect().contains(shown), qPrintable(u"%1 %2"_s.arg(shown.y()).arg(shown.height())));
        QCOMPARE(area->textCursor().anchor(), 1);
        QCOMPARE(area->textCursor().position(), 4);
        // The next paragraph is in view already.
        const int after = scrollBar->value();
        // Says the start of the following paragraph, p151 after p150. The view must not move
        // again, so the first scroll has to leave room below the word.
        speak(spoken, u"p%1"_s.arg(word.mid(1).toInt() + 1, 3, 10, QChar(u'0')));
        QCOMPARE(scrollBar->value(), after);
    }

    // Marked with its sentence, the word being read lies on a lighter band over its sentence,
    // which leaves the text readable and the word's mark standing out.
    void theWordCanBeMarkedInItsSentence()
    {
        openHome();
        // Switched on before the reading, so that the first word is already marked together with
        // its sentence.
        m_app->readingLook()->setMarkSentence(true);
        QCOMPARE(SharedPreUtils::getReadingMarkSentence(), true);
        auto *area = findChild<ScannedTextArea>(u"scannedText"_s);
        const QString spoken = startReading(u"First one. The second sentence here. Third."_s);
        speak(spoken, u"second"_s);
        // The order is part of the result: the sentence comes first and the word last.
        QStringList marked;
        for (const QTextEdit::ExtraSelection &selection : area->extraSelections())
            marked.append(selection.cursor.selectedText());
        QCOMPARE(marked, (QStringList{u"The second sentence here."_s, u"second"_s}));
        // A word that ends its sentence ends it there, not at the next one's end.
        speak(spoken, u"one."_s);
        QCOMPARE(area->extraSelections().value(0).cursor.selectedText(), u"First one."_s);
        const QRgb text = area->palette().color(QPalette::Text).rgb();
        // 7:1 is the stricter contrast level of the accessibility guidelines for text, 3:1 the one
        // for parts that only need to be told apart.
        QVERIFY(contrast(text, spokenSentenceMarkColor().rgb()) >= 7.0);
        QVERIFY(contrast(spokenWordMarkColor().rgb(), spokenSentenceMarkColor().rgb()) >= 3.0);
        // Switching off takes effect with the next word of the same reading, which is then marked
        // alone.
        m_app->readingLook()->setMarkSentence(false);
        speak(spoken, u"here"_s);
        QCOMPARE(area->extraSelections().size(), 1);
        QCOMPARE(markedRange().selectedText(), u"here"_s);
    }

    void theSpokenWordMarkIsReadableAndUnlikeTheSelection()
    {
        openHome();
        auto *area = findChild<ScannedTextArea>(u"scannedText"_s);
        const QString spoken = startReading(u"Read this aloud"_s);
        speak(spoken, u"this"_s);
        // The first and only entry, as sentence marking and line focus are not switched on in this
        // test.
        const QTextEdit::ExtraSelection mark = area->extraSelections().value(0);
        const QColor color = mark.format.background().color();
        QCOMPARE(color, spokenWordMarkColor());
        const QImage view = area->viewport()->grab().toImage();
        // Taken from the picture and not from the palette, so that the contrast is judged against
        // what is really painted.
        const QRgb background = view.pixel(view.width() - 4, view.height() - 4); // no text there
        QCOMPARE(QColor(background), QColor(0xF3F3F3));
        // The word is drawn in a colour of its own on the mark, which keeps it as readable as
        // the text around it.
        QCOMPARE(mark.format.foreground().color(), spokenWordTextColor());
        const QRgb text = spokenWordTextColor().rgb();
        QVERIFY2(contrast(color.rgb(), background) >= 3.0,
                 qPrintable(QString::number(contrast(color.rgb(), background))));
        QVERIFY2(contrast(text, color.rgb()) >= 7.0, qPrintable(QString::number(contrast(text, color.rgb()))));
        // A reader has to be able to tell the word being read from text selected by hand.
        QVERIFY(color != area->palette().color(QPalette::Highlight));
        // Drawn behind the word.
        QTextCursor at(area->document());
        at.setPosition(mark.cursor.selectionStart());
        // Two pixels to the right of the word's beginning and half way down its line, which is
        // inside the mark.
        const QPoint inWord = area->cursorRect(at).center() + QPoint(2, 0);
        QVERIFY(view.rect().contains(inWord * view.devicePixelRatio()));
        int marked = 0;
        // Goes along the whole row of pixels and counts those in the mark's exact colour. Letters
        // cover some of them, so one or more is all that is asked.
        for (int x = 0; x < view.width(); ++x)
            marked += view.pixel(x, int(inWord.y() * view.devicePixelRatio())) == color.rgb() ? 1 : 0;
        QVERIFY(marked > 0);
    }

    // The saved scan language is not a readable record. The home screen has to open with it, and
    // the failed PDF has to end in a message and not in a half-done export that is opened.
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
    // The way into nearly all tests. The speech language gets its name when the voices have been
    // dealt with, so waiting for a name means that reading aloud is ready; the "N/A" of a system
    // without voices counts as well.
    void openHome()
    {
        test::openHome(m_app);
        QTRY_VERIFY(!home()->speech()->synthesisLanguage().name.isEmpty());
    }
    // Null while another page is on top, so callers use the result directly only when the home
    // page is known to be showing.
    HomePage *home() const { return qobject_cast<HomePage *>(m_app->navigator()->top()); }
    // Reads session aloud; returns the text as the engine reads it, piece by piece.
    QString startReading(const QString &session)
    {
        // The text is loaded into the document itself, as a saved session is, without passing
        // through the updates that a scan makes.
        auto *document = m_app->bleResultProvider()->textModel();
        scanned_text::load(document, session);
        // Emptied so that this reading's first piece is the fourth request, and so that
        // currentPiece() counts from the start of the text.
        m_tts->requests.clear();
        findChild<QToolButton>(u"readAloudButton"_s)->click();
        Q_ASSERT(m_tts->requests.value(3).startsWith(u"speak "_s));
        // Until the engine says that it has begun, the controller does not treat the text as being
        // spoken, and words reported would not be marked.
        m_tts->onStart();
        return scanned_text::text(document);
    }
    // The piece of spoken the engine was given last, and where it begins in spoken.
    std::pair<qsizetype, QString> currentPiece() const
    {
        // Walks through the recorded requests and adds up the lengths of the pieces that came
        // before the last. With "speak AB" and then "speak CD" the result is offset 2 and "CD".
        // This needs the pieces to follow each other without gaps.
        qsizetype at = 0;
        QString piece;
        for (const QString &request : std::as_const(m_tts->requests)) {
            if (!request.startsWith(u"speak "_s))
                continue;
            // Drops the six characters of "speak ", which leaves the text of the piece.
            const QString text = request.mid(6);
            if (!piece.isNull() && text != piece) // the same piece again goes on after a pause
                at += piece.size();
            piece = text;
        }
        return {at, piece};
    }
    // The engine completes every piece it is given.
    void completeReading()
    {
        // A completion that leads to new requests means another piece was handed over. From 4
        // requests to more, the loop goes round again; when the number stays the same, the reading
        // is over. The -1 makes sure of the first round.
        for (qsizetype handed = -1; handed != m_tts->requests.size();) {
            handed = m_tts->requests.size();
            m_tts->onCompletion();
            // The next piece is started only if there is one. A start after the last completion
            // would look like a new reading.
            if (handed != m_tts->requests.size())
                m_tts->onStart();
        }
    }
    // The engine reports the first occurrence of word in the spoken text from offset from on,
    // completing the pieces before the one that holds it.
    void speak(const QString &spoken, const QString &word, qsizetype from = 0)
    {
        // The word must lie in the current piece or behind it, since pieces already completed are
        // not gone back to.
        const qsizetype start = spoken.indexOf(word, from);
        Q_ASSERT(start >= 0);
        // Each round finishes one piece. The limit ends the loop if no further piece is handed
        // over, so that a test fails and does not hang.
        for (int guard = 0; guard < 1000; ++guard) {
            const auto [at, piece] = currentPiece();
            // The word has to end within the piece. The engine counts from the beginning of its
            // piece: a word of 5 characters at 120, in a piece that begins at 100, is reported as
            // 20 to 25.
            if (start + word.size() <= at + piece.size()) {
                m_tts->onProgress(piece, int(start - at), int(start - at + word.size()), word);
                return;
            }
            m_tts->onCompletion();
            m_tts->onStart();
        }
        Q_ASSERT(false);
    }
    // The text area's spoken-word mark; a null cursor when there is none.
    QTextCursor markedRange() const
    {
        // Recognised by its colour, because the list also holds the sentence's band, the find
        // marks and whatever a test adds.
        const auto selections = findChild<ScannedTextArea>(u"scannedText"_s)->extraSelections();
        for (const QTextEdit::ExtraSelection &selection : selections) {
            if (selection.format.background().color() == spokenWordMarkColor())
                return selection.cursor;
        }
        return QTextCursor();
    }
    // Looks through all children of the app by object name. A name that is not found stops at the
    // assertion, so the callers use the result without a null check.
    template<class T>
    T *findChild(const QString &name) const
    {
        T *child = m_app->findChild<T *>(name);
        Q_ASSERT(child);
        return child;
    }
    // The dialog's button with that text.
    static QAbstractButton *button(QDialog *dialog, const QString &text)
    {
        // Buttons are told apart by their text, so the caller passes the text in the language the
        // dialog was opened in.
        const auto buttons = dialog->findChildren<QPushButton *>();
        const auto found = std::find_if(buttons.begin(), buttons.end(),
                                        [&](const QAbstractButton *button) { return button->text() == text; });
        Q_ASSERT(found != buttons.end());
        return *found;
    }
    // Empty when nothing has the focus, so that a lost focus shows up as a wrong name in a
    // comparison.
    static QString focusName()
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
    // Empty both without a toast and with an empty one. The tests use this: showing an empty toast
    // resets what they compare.
    QString toast() const { return m_app->overlay()->toast() ? m_app->overlay()->toast()->text() : QString(); }
    // Read anew with each call, so a test that makes several checks on one state keeps the result
    // in a variable.
    QString logText() const { return test::todaysLogText(m_folder->path()); }

    // Declared first and so destroyed last: members go in reverse order, and the app must not
    // outlive the services it was given.
    test::RegistryScope m_registry;
    // Optional so that init() can put a new folder in its place for each test.
    std::optional<QTemporaryDir> m_folder;
    std::shared_ptr<test::FakeUrlLauncher> m_launcher;
    std::shared_ptr<test::FakeBleCentral> m_central;
    std::shared_ptr<test::FakeTextToSpeech> m_tts;
    std::shared_ptr<test::FakeTextInjector> m_typing;
    // Built by the test and not by init(), which leaves time to set preferences and answers first.
    // Declared last, so it is also the first to be destroyed.
    std::optional<MyApp> m_app;
};

// Supplies a main() that creates the application object and runs the tests. The moc output is
// included below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestHomePage)
#include "test_home_page.moc"
