#include "scrivio/platform/asset_bundle.h"
#include "scrivio/service_registry.h"
#include "scrivio_engine.h"
#include "test_plugin.h"

#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

ScrivioEngineRef createEngine(const char *library, const char *entrypoint = nullptr)
{
    const char *arguments[] = {"--first", "zweites Ärgument"};
    ScrivioEngineProperties project{};
    project.assets_path = "/nonexistent-assets";
    project.icu_data_path = "icudtl.dat";
    project.app_library_path = library;
    project.entrypoint = entrypoint;
    project.entrypoint_argc = 2;
    project.entrypoint_argv = arguments;
    return ScrivioEngineCreate(&project);
}

void countFrame(void *counter)
{
    ++*static_cast<int *>(counter);
}

QWidget *viewOf(ScrivioViewControllerRef controller)
{
    return reinterpret_cast<QWidget *>(ScrivioViewControllerGetView(controller));
}

} // namespace

class TestEngine : public QObject {
    Q_OBJECT
private slots:
    void runsTheAppInItsViewWithThePluginsRegistered()
    {
        ScrivioEngineRef engine = createEngine(TEST_APP_PATH);
        QVERIFY(engine);
        QVERIFY(ScrivioEngineGetMessenger(engine));
        ScrivioViewControllerRef controller = ScrivioViewControllerCreate(320, 200, engine);
        QVERIFY(controller);
        QCOMPARE(ScrivioViewControllerGetEngine(controller), engine);

        TestPluginRegisterWithRegistrar(ScrivioEngineGetPluginRegistrar(engine, "TestPlugin"));
        int frames = 0;
        ScrivioEngineSetNextFrameCallback(engine, countFrame, &frames);
        ScrivioViewControllerForceRedraw(controller);

        // The frame is drawn, with the app in it, while the view is still hidden.
        QTRY_COMPARE(frames, 1);
        QWidget *view = viewOf(controller);
        QVERIFY(!view->isVisible());
        QVERIFY(view->findChild<QWidget *>(u"defaultEntry"_s));
        QCOMPARE(view->size(), QSize(320, 200));

        const auto service = scrivio::ServiceRegistry::instance().get<TestService>();
        QVERIFY(service);
        QCOMPARE(service->registeredAs, u"TestPlugin"_s);
        QVERIFY(scrivio::ServiceRegistry::instance().get<scrivio::platform::AssetBundle>());

        // The callback runs once only.
        ScrivioViewControllerForceRedraw(controller);
        QTest::qWait(50);
        QCOMPARE(frames, 1);

        ScrivioViewControllerDestroy(controller);
        QVERIFY(!scrivio::ServiceRegistry::instance().get<TestService>());
    }

    void runsANamedEntryPoint()
    {
        ScrivioViewControllerRef controller =
            ScrivioViewControllerCreate(100, 100, createEngine(TEST_APP_PATH, "AlternateEntry"));
        QVERIFY(controller);
        QTRY_VERIFY(viewOf(controller)->findChild<QWidget *>(u"alternateEntry"_s));
        ScrivioViewControllerDestroy(controller);
    }

    void refusesWhatItCannotLoad_data()
    {
        QTest::addColumn<QByteArray>("library");
        QTest::addColumn<QByteArray>("entrypoint");
        QTest::newRow("no app library") << QByteArray("/nonexistent/app.so") << QByteArray();
        QTest::newRow("no such entry point") << QByteArray(TEST_APP_PATH) << QByteArray("missingEntry");
    }
    void refusesWhatItCannotLoad()
    {
        QFETCH(QByteArray, library);
        QFETCH(QByteArray, entrypoint);
        ScrivioEngineRef engine =
            createEngine(library.constData(), entrypoint.isEmpty() ? nullptr : entrypoint.constData());
        QVERIFY(!engine);
        QVERIFY(!ScrivioViewControllerCreate(100, 100, engine));
    }
};

QTEST_APPLESS_MAIN(TestEngine)
#include "test_engine.moc"
