/*
 * Runs the whole application window against fake or file-based services and checks what happens
 * around the screens: launch and handover to home, the stored languages, toasts, the launch logo,
 * navigation, and the scanned text across restarts. Each test gets a fresh temporary folder that
 * holds both its settings file and its log, and many checks read that log back. Services must be
 * registered before a MyApp is built, because it uses them from its constructor on. A launch time
 * of 1h keeps the launch screen up for the whole test, while 50ms lets it give way. The interface
 * strings are shared by the whole process, so cleanup() sets them back to English.
 */
#include "fakes.h"
#include "l10n/s.h"
#include "log_reader.h"
#include "manual_clock.h"
#include "my_app.h"
#include "my_home_page.h"
#include "navigation/navigator.h"
#include "navigation/page.h"
#include "page/home_page.h"
#include "page/launch_logo.h"
#include "registry_scope.h"
#include "scrivio/file_asset_bundle.h"
#include "scrivio/service_registry.h"
#include "services/qt_preference_store.h"
#include "state/ble_result_provider.h"
#include "state/ble_state_provider.h"
#include "state/language_provider.h"
#include "state/scanned_session.h"
#include "utils/log_format.h"
#include "utils/log_writer.h"
#include "utils/shared_pre_utils.h"
#include "utils/ui_utils.h"
#include "widgets/toast_overlay.h"

#include <QAccessible>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace scrivio;

namespace {

// Counts the retranslations a screen would do.
class LanguageChangeCounter : public QWidget {
public:
    using QWidget::QWidget;
    int count = 0;

protected:
    // Qt passes a language change on from a widget to its children, so a counter placed inside a
    // screen receives what the screen receives.
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            ++count;
        QWidget::changeEvent(event);
    }
};

// What assistive technology is told about each widget as it shows: Qt raises its ObjectShow
// accessibility event right after the widget's show event.
class ShownToAssistiveTechnology : public QObject {
public:
    // The role and name are copied at the moment of the show event: a name set only afterwards
    // would be missing here, as it would be for a screen reader.
    struct Shown {
        QAccessible::Role role;
        QString name;
    };
    QList<Shown> shown;

protected:
    // Installed on the application, so it sees the events of all its widgets. It returns false to
    // let each event through, and it skips objects that are not widgets, since the native window
    // behind a widget gets show events too.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            if (QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(watched))
                shown.append({accessible->role(), accessible->text(QAccessible::Name)});
        }
        return false;
    }
};

// The asset files, noting the thread each is read on.
class ThreadNotingAssets : public FileAssetBundle {
public:
    using FileAssetBundle::FileAssetBundle;
    // Called on whichever thread decodes the logo while the test reads the note on its own thread,
    // hence the atomic pointer.
    std::optional<QByteArray> load(const QString &key) const override
    {
        readOn.storeRelease(QThread::currentThread());
        return FileAssetBundle::load(key);
    }
    // Mutable because load() is const. Null until an asset has been read.
    mutable QAtomicPointer<QThread> readOn;
};

} // namespace

class TestAppShell : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row. The new folder replaces the previous one,
    // so no settings or log lines carry over from one test to the next.
    void init()
    {
        QVERIFY(m_documents.emplace().isValid());
        m_registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(m_documents->path()));
        m_registry.add<platform::AssetBundle>(
            std::make_shared<FileAssetBundle>(QStringLiteral(SCRIVIO_TEST_ASSETS_ROOT)));
        openSettings();
    }
    // Flushes while this test's folder still exists, so that its last lines do not end up in the
    // next test's log.
    void cleanup()
    {
        LogWriter::instance().flush();
        S::load(u"en"_s);
    }

    void firstStartStoresTheDefaultLanguageOnce()
    {
        {
            // The inner scope ends this app before the second start below, as a real restart
            // would.
            MyApp app(AppOptions{1h});
            QCOMPARE(app.languageProvider()->locale(), u"en"_s);
            QVERIFY(showLaunchScreen(app));
            QTRY_COMPARE(SharedPreUtils::getSelectLanguage(), u"en-US"_s);
        }
        const QString log = logText();
        // The line break belongs to the match, so a longer id that merely begins with en-US would
        // not pass.
        const qsizetype computed = log.indexOf(u"  get default config language:en-US\n"_s);
        QVERIFY(computed >= 0);
        QVERIFY(log.indexOf(u"  set default select language:en-US"_s) > computed);

        // A later start leaves a stored select language alone, whatever the interface.
        SharedPreUtils::setAppLanguage(u"de"_s);
        // Puts a new store over the same file, so the second app starts from what the first one
        // left there.
        openSettings();
        MyApp again(AppOptions{1h});
        QVERIFY(showLaunchScreen(again));
        // There is no event to wait for when nothing should happen; the pause gives an unwanted
        // write time to show up.
        QTest::qWait(50);
        QCOMPARE(SharedPreUtils::getSelectLanguage(), u"en-US"_s);
        // Counts over both starts, since they share one log: the first start wrote the line, the
        // second must not add another.
        QCOMPARE(logText().count(u"set default select language:"_s), 1);
    }

    // Storing the select language writes to disk: it waits until the launch screen is in its
    // window, not in the frame the engine draws before showing the window, nor before that.
    // A launch screen that is never shown still stores it when it gives way.
    void theDefaultLanguageIsStoredOnceTheLaunchScreenIsDrawn()
    {
        MyApp app(AppOptions{1h});
        QCoreApplication::processEvents();
        // Draws the window into a pixmap without showing it, which sends paint events. A launch
        // screen that took its first paint for being on screen would store the language here.
        app.grab();
        QCoreApplication::processEvents();
        QCOMPARE(SharedPreUtils::getSelectLanguage(), QString());
        QVERIFY(showLaunchScreen(app));
        QTRY_COMPARE(SharedPreUtils::getSelectLanguage(), u"en-US"_s);

        openSettings();
        MyApp neverShown(AppOptions{50ms});
        QTRY_VERIFY(qobject_cast<HomePage *>(neverShown.navigator()->top()));
        QCOMPARE(SharedPreUtils::getSelectLanguage(), u"en-US"_s);
    }

    void storedInterfaceLanguageIsApplied_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("settings");
        QTest::newRow("ja") << u"ja"_s << u"ja"_s << u"設定"_s;
        QTest::newRow("it") << u"it"_s << u"it"_s << u"Impostazioni"_s;
        // The stored ko has no translation, so the interface falls back to en and the log names
        // en, not ko.
        QTest::newRow("unsupported") << u"ko"_s << u"en"_s << u"Settings"_s;
    }
    void storedInterfaceLanguageIsApplied()
    {
        QFETCH(QString, stored);
        QFETCH(QString, locale);
        QFETCH(QString, settings);
        // Stored before the app is built: the locale is checked right after the constructor, with
        // no event loop in between.
        SharedPreUtils::setAppLanguage(stored);
        MyApp app(AppOptions{50ms});
        QCOMPARE(app.languageProvider()->locale(), locale);
        QCOMPARE(S::current().text_settings(), settings);
        // The launch screen still hands over.
        QTRY_VERIFY(qobject_cast<HomePage *>(app.navigator()->top()));
        QVERIFY(logText().contains(u"  locale resolution callback:"_s + locale));
    }

    void noDefaultLanguageIsStoredWhenNoneCanBeWorkedOut()
    {
        auto assets = std::make_shared<test::FakeAssetBundle>();
        // The only language on offer is Korean while the interface is English, so no default can
        // be matched.
        assets->assets.insert(u"assets/config/language.json"_s, R"({"language": [{"langId": "ko-KR"}]})");
        m_registry.add<platform::AssetBundle>(assets);
        {
            MyApp app(AppOptions{1h});
            QVERIFY(showLaunchScreen(app));
            // Waits until the log ends in the label with nothing behind it: the step ran and came
            // out empty. Without this, the empty setting below could just mean that it had not run
            // yet.
            QTRY_VERIFY(logText().endsWith(u"  set default select language:"_s));
        }
        QCOMPARE(SharedPreUtils::getSelectLanguage(), QString());

        // The registry holds this same object, so changing its contents is enough for the next app
        // to read the broken file. This time the launch screen is short, to show that the failure
        // does not stop the handover.
        assets->assets.insert(u"assets/config/language.json"_s, "not json");
        MyApp app(AppOptions{50ms});
        QTRY_VERIFY(qobject_cast<HomePage *>(app.navigator()->top()));
        QCOMPARE(SharedPreUtils::getSelectLanguage(), QString());
        QVERIFY(logText().contains(u"  get config languages failed: "_s));
    }

    void aNewToastReplacesTheOneOnShow()
    {
        MyApp app(AppOptions{1h});
        app.resize(640, 360);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        UIUtils::showToast(u"first"_s);
        // Turns null when the label is deleted. As no events are processed before the check below,
        // the second toast has to delete the first at once, not later from the event loop.
        QPointer<QLabel> first = app.overlay()->toast();
        QVERIFY(first);
        UIUtils::showToast(u"second"_s);
        QVERIFY(!first);
        QCOMPARE(app.overlay()->findChildren<QLabel *>().size(), 1);
        QCOMPARE(app.overlay()->toast()->text(), u"second"_s);
        QCOMPARE(app.overlay()->toast()->geometry().center(), app.rect().center());
        QVERIFY(logText().contains(u"  show toast:first\n"_s));
    }

    void toastsAreNotificationsThatAssistiveTechnologyHears()
    {
        MyApp app(AppOptions{1h});
        app.resize(640, 360);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        // Installed after the window is exposed, so the widgets of the window itself are not
        // recorded and the toast should be the only entry.
        ShownToAssistiveTechnology watcher;
        qApp->installEventFilter(&watcher);
        UIUtils::showToast(u"Copy Successfully!"_s);
        qApp->removeEventFilter(&watcher);

        // It shows as a notification that already carries its text: what a screen reader announces.
        QCOMPARE(watcher.shown.size(), 1);
        QCOMPARE(watcher.shown.first().role, QAccessible::Notification);
        QCOMPARE(watcher.shown.first().name, u"Copy Successfully!"_s);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(app.overlay()->toast());
        QCOMPARE(accessible->role(), QAccessible::Notification);
        QVERIFY(!accessible->state().invisible);
        // Screen readers can also read text piece by piece through this interface, so it has to
        // give the same words as the name.
        QAccessibleTextInterface *text = accessible->textInterface();
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), u"Copy Successfully!"_s);
    }

    void toastsLetClicksThroughAndGoAway()
    {
        MyApp app(AppOptions{1h});
        app.resize(640, 360);
        // A second overlay with short times, so the test need not wait as long as the app's own
        // toasts may stay. The app owns it as its parent, and it is sized by hand to cover the
        // window.
        auto *overlay =
            new ToastOverlay(&app, ToastTiming{std::chrono::milliseconds(20), std::chrono::milliseconds(50)});
        overlay->setGeometry(app.rect());
        auto *button = new QPushButton(u"beneath"_s, app.navigator()->top());
        button->setGeometry(QRect(QPoint(0, 0), app.size()));
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));

        overlay->showToast(u"hello"_s);
        QSignalSpy clicked(button, &QPushButton::clicked);
        // The click goes to the native window, so Qt itself finds the widget under the mouse. Sent
        // straight to the button, it would arrive even if the toast blocked it.
        QTest::mouseClick(app.window()->windowHandle(), Qt::LeftButton, {}, app.rect().center());
        QCOMPARE(clicked.count(), 1);
        QTRY_VERIFY(!overlay->toast());
    }

    void launchScreenGivesWayToTheHomeScreen()
    {
        MyApp app(AppOptions{50ms});
        app.resize(640, 360);
        app.show();
        QVERIFY(qobject_cast<MyHomePage *>(app.navigator()->top()));

        QTRY_VERIFY(qobject_cast<HomePage *>(app.navigator()->top()));
        // The home screen is the only screen: there is no way back to the launch screen.
        QCOMPARE(app.navigator()->depth(), 1);
        // Popping the only screen must leave it in place, or the window would be empty.
        app.navigator()->pop();
        QVERIFY(qobject_cast<HomePage *>(app.navigator()->top()));

        LogWriter::instance().flush();
        // Matches a time such as 09:05:07.123 after the date. The line may also be the last one in
        // the log, without a line break behind it.
        QVERIFY(
            QRegularExpression(u"  ==launch webview page \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\n|$)"_s)
                .match(logText())
                .hasMatch());
    }

    // The launch screen stays three seconds, not a moment less: its timer is the one the app
    // is given, here a clock the test moves.
    void theLaunchScreenStaysThreeSeconds()
    {
        // Declared before the app, so it outlives the timers the app takes from it.
        test::ManualClock clock;
        MyApp app(AppOptions{3s, clock.tickers()});
        app.resize(640, 360);
        app.show();
        clock.advance(2999ms);
        QCoreApplication::processEvents();
        QVERIFY(qobject_cast<MyHomePage *>(app.navigator()->top()));
        clock.advance(1ms);
        // No events are processed after the last millisecond: at 2999 + 1 = 3000 ms the handover
        // happens inside advance() itself.
        QVERIFY(qobject_cast<HomePage *>(app.navigator()->top()));
    }

    void launchScreenShowsTheLogoAtTheWindowsSize()
    {
        MyApp app(AppOptions{1h});
        app.resize(640, 360);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        const auto *launch = qobject_cast<MyHomePage *>(app.navigator()->top());
        QVERIFY(launch);
        QCOMPARE(launch->size(), QSize(640, 360));
        const auto *image = launch->findChild<QLabel *>();
        QVERIFY(image);
        // The 16:9 logo fills the 16:9 window.
        QCOMPARE(image->pixmap().deviceIndependentSize().toSize(), QSize(640, 360));

        app.resize(400, 400);
        // The logo keeps its shape: 400 wide gives 400 * 9 / 16 = 225 high, with bars above and
        // below. The sizes are in device-independent pixels, so they hold on scaled displays too.
        QTRY_COMPARE(image->pixmap().deviceIndependentSize().toSize(), QSize(400, 225));
    }

    void launchLogoDecodesOnAWorkerThreadStraightIntoTheFormatItIsDrawnIn()
    {
        // Replaces the bundle from init() before the decoding starts, so the read goes through the
        // one that notes its thread.
        const auto assets = m_registry.add<platform::AssetBundle>(
            std::make_shared<ThreadNotingAssets>(QStringLiteral(SCRIVIO_TEST_ASSETS_ROOT)));
        launch_logo::startDecoding();
        const QPixmap logo = launch_logo::take();
        QCOMPARE(logo.size(), QSize(1280, 720));
        // Checked first because a null note also differs from the current thread: without it, the
        // next check would pass if nothing had been read.
        QVERIFY(assets->readOn.loadAcquire());
        QVERIFY(assets->readOn.loadAcquire() != QThread::currentThread());

        // Opaque, and stored so: it decodes as the pixmap keeps it, with nothing to convert.
        const QImage stored = QImageReader(assets->filePath(QString::fromLatin1(MyHomePage::kLogoAsset))).read();
        QCOMPARE(stored.format(), QImage::Format_RGB32);
        QCOMPARE(logo.hasAlphaChannel(), false);
    }

    void launchScreenWithoutItsLogoSaysSo()
    {
        QTemporaryDir noAssets;
        m_registry.add<platform::AssetBundle>(std::make_shared<FileAssetBundle>(noAssets.path()));
        // The page is built here without MyApp, so the test starts the decoding itself, after the
        // empty folder has become the asset source.
        launch_logo::startDecoding();
        MyHomePage launch(1h);
        QVERIFY(launch.findChild<QLabel *>()->pixmap().isNull());
        LogWriter::instance().flush();
        QVERIFY(logText().contains(u"  load launch image failed: assets/images/ic_logo_windows.png"_s));
    }

    void localeResolutionLogsAndKeepsTheLocale()
    {
        QCOMPARE(MyApp::resolveLocale(u"ja"_s), u"ja"_s);
        LogWriter::instance().flush();
        QVERIFY(logText().contains(u"  locale resolution callback:ja"_s));
    }

    void everyLocaleChangeRebuildsTheConfiguration()
    {
        MyApp app(AppOptions{1h});
        // The top screen owns the counter as its parent.
        auto *screen = new LanguageChangeCounter(app.navigator()->top());
        app.languageProvider()->changeLanguage(u"de"_s);
        QCOMPARE(QLocale().name(), u"de_DE"_s);
        app.languageProvider()->changeLanguage(u"de"_s);
        // Choosing de a second time counts as well: a change to the same language is not skipped.
        QCOMPARE(screen->count, 2);
        // The default QLocale belongs to the whole process, so the tests that follow should not
        // inherit the German one.
        app.languageProvider()->changeLanguage(u"en"_s);
    }

    void screensReachTheNotifiersAbove()
    {
        MyApp app(AppOptions{1h});
        const Page *page = app.navigator()->top();
        QCOMPARE(page->provider<LanguageProvider>(), app.languageProvider());
        QCOMPARE(page->provider<BLEStateProvider>(), app.bleStateProvider());
        QCOMPARE(page->provider<BLEResultProvider>(), app.bleResultProvider());
        QCOMPARE(page->navigator(), app.navigator());
        QCOMPARE(app.bleStateProvider()->state(), 3);
    }

    void pushedScreensReturnTheirResult()
    {
        Navigator navigator;
        navigator.setRoot(new Page);
        auto *pushed = new Page;
        // The task stands for the wait of whoever pushed the screen; it finishes when that screen
        // goes, with the value given to pop().
        auto task = navigator.push(pushed);
        QCOMPARE(navigator.top(), pushed);
        navigator.pop(u"chosen"_s);
        QCOMPARE(QCoro::waitFor(task), QVariant(u"chosen"_s));
        QCOMPARE(navigator.depth(), 1);

        auto replaced = navigator.push(new Page);
        navigator.pushReplacement(new Page);
        // A replaced screen has no result, but its task must still finish, with an invalid
        // QVariant, or its caller would wait forever. The depth stays at 2: the root and the
        // replacement.
        QVERIFY(!QCoro::waitFor(replaced).isValid());
        QCOMPARE(navigator.depth(), 2);
    }

    void theScannedTextIsBackBeforeAnyScreenAndSavedAtExit()
    {
        // A session exists only while a data folder is registered, which init() does not do; the
        // end of this test relies on the same rule.
        m_registry.add<platform::AppDataFolder>(
            std::make_shared<test::FakeAppDataFolder>(m_documents->filePath(u"data"_s)));
        {
            MyApp app(AppOptions{1h});
            QVERIFY(app.session());
            app.bleResultProvider()->updateState(u"Scanned just before closing. "_s);
        } // closed well within the save delay
        MyApp next(AppOptions{1h});
        // Read right after the constructor, before any events run, so the text has to be restored
        // while the app is being built.
        QCOMPARE(next.bleResultProvider()->text(), u"Scanned just before closing. "_s);
        QVERIFY(qobject_cast<MyHomePage *>(next.navigator()->top())); // still the launch screen

        ServiceRegistry::instance().remove<platform::AppDataFolder>();
        MyApp withoutDataFolder(AppOptions{1h});
        QVERIFY(!withoutDataFolder.session());
        QCOMPARE(withoutDataFolder.bleResultProvider()->text(), QString());
    }

private:
    // Each call replaces the registered store by a new one over the same settings.ini, so a test
    // can act out a restart in the middle.
    void openSettings()
    {
        m_registry.add<platform::PreferenceStore>(std::shared_ptr<platform::PreferenceStore>(
            QtPreferenceStore::openFile(m_documents->filePath(u"settings.ini"_s))));
    }

    QString logText() const { return test::todaysLogText(m_documents->path()); }

    // Returns the outcome instead of checking it here: a failed QVERIFY leaves only the function
    // it stands in, so the test has to check it itself.
    [[nodiscard]] static bool showLaunchScreen(MyApp &app)
    {
        app.resize(640, 360);
        app.show();
        return QTest::qWaitForWindowExposed(&app);
    }

    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_documents;
};

QTEST_MAIN(TestAppShell)
#include "test_app_shell.moc"
