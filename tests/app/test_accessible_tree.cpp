// Every screen as assistive technology sees it: the whole accessible tree, walked from the
// window down. Only a window's top may be a window: Qt's bridge gives a QFrame the role of a
// window frame, and a screen reader drops the focus changes inside such a "window", which is
// never the active one.
#include "fake_text_injector.h"
#include "fake_text_to_speech.h"
#include "fakes.h"
#include "l10n/s.h"
#include "my_app.h"
#include "navigation/navigator.h"
#include "page/about_page.h"
#include "page/ble_scan_page.h"
#include "page/home_page.h"
#include "page/land_page.h"
#include "page/reading_page.h"
#include "page/set_page.h"
#include "page/setland_page.h"
#include "registry_scope.h"
#include "screen_services.h"
#include "state/ble_result_provider.h"
#include "state/language_provider.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace scrivio;

namespace {

using Screen = Page *(*)();
using Title = QString (*)(const S &);

// Makes the text for one object, such as QFrame "Speed" (speedFrame): class, accessible name,
// object name. The lists it fills are compared with an empty one, so a failed comparison prints
// which widgets are meant.
QString describe(QAccessibleInterface *accessible)
{
    // An accessible object need not have a QObject behind it, as with the cells of an item view;
    // such a one shows as "?" with an empty object name.
    const QObject *object = accessible->object();
    const QString name = object ? object->objectName() : QString();
    return u"%1 \"%2\" (%3)"_s.arg(object ? QString::fromLatin1(object->metaObject()->className()) : u"?"_s,
                                   accessible->text(QAccessible::Name), name);
}

// The objects below top that assistive technology is told are windows.
QStringList windowsBelow(QAccessibleInterface *top)
{
    QStringList found;
    // A lambda held by auto cannot call itself, so the recursion goes through a std::function
    // captured by reference.
    std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *accessible) {
        // Starts with the children: the role of top itself is not looked at, since a window is
        // right there.
        for (int index = 0; index < accessible->childCount(); ++index) {
            QAccessibleInterface *child = accessible->child(index);
            if (!child)
                continue;
            const QAccessible::Role role = child->role();
            // Border is the role Qt gives a plain QFrame, so it counts as a window here like the
            // other two.
            if (role == QAccessible::Window || role == QAccessible::Border || role == QAccessible::Dialog)
                found.append(describe(child));
            // Goes on below a hit as well: a window inside another is listed too, the outer one
            // first.
            walk(child);
        }
    };
    walk(top);
    return found;
}

} // namespace

// Test data columns keep their values through Qt's meta-type system, which has to know these
// function pointer types. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(Screen)
Q_DECLARE_METATYPE(Title)

class TestAccessibleTree : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row. The services are registered before MyApp
    // is built, and the test begins only once the launch screen, here 1 ms long, has given way to
    // the home screen.
    void init()
    {
        QVERIFY(m_folder.emplace().isValid());
        test::addScreenServices(m_registry, QDir(m_folder->path()));
        m_registry.add<platform::UrlLauncher>(std::make_shared<test::FakeUrlLauncher>());
        auto tts = m_registry.add<platform::TextToSpeech>(std::make_shared<test::FakeTextToSpeech>());
        tts->voiceList = {{u"Zira Desktop"_s, u"en-US"_s}};
        m_registry.add<platform::TextInjector>(std::make_shared<test::FakeTextInjector>());
        m_app.emplace(AppOptions{1ms});
        m_app->resize(900, 600);
        m_app->show();
        QTRY_VERIFY(qobject_cast<HomePage *>(m_app->navigator()->top()));
        m_app->bleResultProvider()->updateState(u"A scan."_s);
    }
    // Ends the app while its folder and services still exist; the next init() replaces the folder.
    void cleanup() { m_app.reset(); }

    void theHomeScreenHasNoWindowBelowItsTop()
    {
        QCOMPARE(windowsBelow(QAccessible::queryAccessibleInterface(&*m_app)), QStringList());
    }

    void everyPushedScreenIsAPanelNamedByItsTitleWithNoWindowBelow_data()
    {
        // The cells must have exactly the column's type, so each lambda is converted to Screen or
        // Title by name. Titles are functions, not strings, because they are asked again after the
        // language changes.
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<Title>("title");
        QTest::newRow("settings") << Screen([]() -> Page * { return new setPage; })
                                  << Title([](const S &s) { return s.text_settings(); });
        QTest::newRow("interface language") << Screen([]() -> Page * { return new setlandPage; })
                                            << Title([](const S &s) { return s.text_interface_language(); });
        QTest::newRow("scan language") << Screen([]() -> Page * { return new LandPage(u"English(US)"_s); })
                                       << Title([](const S &s) { return s.text_select_language(); });
        QTest::newRow("read voice") << Screen([]() -> Page * {
            return new LandPage(u"English(US)"_s, QList<platform::TtsVoice>{{u"Zira Desktop"_s, u"en-US"_s}});
        }) << Title([](const S &s) { return s.text_select_language(); });
        QTest::newRow("about") << Screen([]() -> Page * { return new aboutPage; })
                               << Title([](const S &s) { return s.text_about(); });
        QTest::newRow("pairing") << Screen([]() -> Page * { return new BleScanPage; })
                                 << Title([](const S &s) { return s.text_ble_connect(); });
        QTest::newRow("reading") << Screen([]() -> Page * { return new ReadingPage; })
                                 << Title([](const S &s) { return s.title_reading(); });
    }
    void everyPushedScreenIsAPanelNamedByItsTitleWithNoWindowBelow()
    {
        QFETCH(Screen, screen);
        QFETCH(Title, title);
        // The pointer turns null if the page is deleted during the wait below, which the check
        // after it then reports instead of crashing.
        const QPointer<Page> page = screen();
        m_app->navigator()->push(page);
        QTest::qWait(50); // screens that fill their lists after opening have done so
        QVERIFY(page && m_app->navigator()->top() == page);

        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(page);
        QCOMPARE(accessible->role(), QAccessible::Pane);
        QCOMPARE(accessible->text(QAccessible::Name), title(S::current()));
        // Walks from the window, not from the page, so what surrounds the page counts too.
        QCOMPARE(windowsBelow(QAccessible::queryAccessibleInterface(&*m_app)), QStringList());
        // Named in the new language when the interface language changes.
        m_app->languageProvider()->changeLanguage(u"de"_s);
        QCOMPARE(accessible->text(QAccessible::Name), title(S::current()));
    }

    void theSpeechSpeedDialogHasNoWindowBelowItsTop()
    {
        // The dialog is looked up right after the click, so the click has to return while the
        // dialog is open; one run in its own event loop would block the test here.
        m_app->findChild<QToolButton *>(u"speedButton"_s)->click();
        auto *dialog = m_app->findChild<QDialog *>();
        QVERIFY(dialog);
        QCOMPARE(windowsBelow(QAccessible::queryAccessibleInterface(dialog)), QStringList());
    }

private:
    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_folder;
    std::optional<MyApp> m_app;
};

QTEST_MAIN(TestAccessibleTree)
#include "test_accessible_tree.moc"
