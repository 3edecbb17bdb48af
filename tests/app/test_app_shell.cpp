#include "fakes.h"
#include "my_app.h"
#include "my_home_page.h"
#include "navigation/navigator.h"
#include "navigation/page.h"
#include "page/home_page.h"
#include "registry_scope.h"
#include "scrivio/file_asset_bundle.h"
#include "state/ble_result_provider.h"
#include "state/ble_state_provider.h"
#include "state/language_provider.h"
#include "utils/log_format.h"
#include "utils/log_writer.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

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
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            ++count;
        QWidget::changeEvent(event);
    }
};

} // namespace

class TestAppShell : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_documents.emplace().isValid());
        m_registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(m_documents->path()));
    }
    void cleanup() { LogWriter::instance().flush(); }

    void launchScreenGivesWayToTheHomeScreen()
    {
        MyApp app(AppOptions{50ms});
        app.resize(640, 360);
        app.show();
        QVERIFY(qobject_cast<MyHomePage *>(app.navigator()->top()));

        QTRY_VERIFY(qobject_cast<HomePage *>(app.navigator()->top()));
        // The home screen is the only screen: there is no way back to the launch screen.
        QCOMPARE(app.navigator()->depth(), 1);
        app.navigator()->pop();
        QVERIFY(qobject_cast<HomePage *>(app.navigator()->top()));

        LogWriter::instance().flush();
        QVERIFY(QRegularExpression(u"  ==launch webview page \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\n|$)"_s)
                    .match(logText())
                    .hasMatch());
    }

    void launchScreenShowsTheLogoAtTheWindowsSize()
    {
        m_registry.add<platform::AssetBundle>(std::make_shared<FileAssetBundle>(QStringLiteral(SCRIVIO_TEST_ASSETS_ROOT)));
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
        QTRY_COMPARE(image->pixmap().deviceIndependentSize().toSize(), QSize(400, 225));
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
        auto *screen = new LanguageChangeCounter(app.navigator()->top());
        app.languageProvider()->changeLanguage(u"de"_s);
        QCOMPARE(QLocale().name(), u"de_DE"_s);
        app.languageProvider()->changeLanguage(u"de"_s);
        QCOMPARE(screen->count, 2);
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
        auto task = navigator.push(pushed);
        QCOMPARE(navigator.top(), pushed);
        navigator.pop(u"chosen"_s);
        QCOMPARE(QCoro::waitFor(task), QVariant(u"chosen"_s));
        QCOMPARE(navigator.depth(), 1);

        auto replaced = navigator.push(new Page);
        navigator.pushReplacement(new Page);
        QVERIFY(!QCoro::waitFor(replaced).isValid());
        QCOMPARE(navigator.depth(), 2);
    }

private:
    QString logText() const
    {
        QFile file(log_format::logFilePath(m_documents->path(), QDate::currentDate()));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_documents;
};

QTEST_MAIN(TestAppShell)
#include "test_app_shell.moc"
