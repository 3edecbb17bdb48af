// The engine's view embedded in a native window that is not Qt's: a plain X11 window of the
// test's own, created and resized through xcb, playing the host's part.
#include "fake_ble_central.h"
#include "fake_text_to_speech.h"
#include "fakes.h"
#include "my_app.h"
#include "registry_scope.h"
#include "screen_services.h"
#include "scrivio/app_runner.h"
#include "scrivio_engine.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <xcb/xcb.h>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace scrivio;

namespace {

constexpr QRect kHostGeometry(160, 120, 800, 560);

// A top-level X11 window on a connection of its own, as another toolkit or process would
// own it.
class NativeHostWindow {
public:
    NativeHostWindow()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t background = screen->white_pixel;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, kHostGeometry.x(),
                          kHostGeometry.y(), kHostGeometry.width(), kHostGeometry.height(), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &background);
        xcb_map_window(m_connection, m_window);
        sync();
    }
    ~NativeHostWindow()
    {
        xcb_destroy_window(m_connection, m_window);
        xcb_disconnect(m_connection);
    }
    NativeHostWindow(const NativeHostWindow &) = delete;
    NativeHostWindow &operator=(const NativeHostWindow &) = delete;

    xcb_window_t id() const { return m_window; }

    // What a host does when the user resizes its window: its content follows.
    void resize(QSize size, xcb_window_t content)
    {
        const uint32_t values[] = {uint32_t(size.width()), uint32_t(size.height())};
        for (const xcb_window_t window : {m_window, content})
            xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        sync();
    }

    // What a host does when its window is activated: the content gets the keyboard focus.
    void focus(xcb_window_t content)
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, content, XCB_CURRENT_TIME);
        sync();
    }

    // The window's geometry as the X server has it: relative to its parent.
    QRect geometryOf(xcb_window_t window) const
    {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> reply(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr), &free);
        return reply ? QRect(reply->x, reply->y, reply->width, reply->height) : QRect();
    }

    xcb_window_t parentOf(xcb_window_t window) const
    {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> reply(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr), &free);
        return reply ? reply->parent : xcb_window_t(XCB_WINDOW_NONE);
    }

private:
    void sync() { free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t *m_connection;
    xcb_window_t m_window;
};

void noteFrame(void *drawn)
{
    *static_cast<bool *>(drawn) = true;
}

} // namespace

class TestNativeEmbedding : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), u"xcb"_s); }

    void init()
    {
        QVERIFY(m_folder.emplace().isValid());
        test::addScreenServices(m_registry, QDir(m_folder->path()));
        m_registry.add<platform::UrlLauncher>(std::make_shared<test::FakeUrlLauncher>());
        m_registry.add<platform::BleCentral>(std::make_shared<test::FakeBleCentral>());
        m_registry.add<platform::TextToSpeech>(std::make_shared<test::FakeTextToSpeech>());
        m_host.emplace();

        ScrivioEngineProperties project{};
        project.assets_path = SCRIVIO_TEST_ASSETS_ROOT;
        project.icu_data_path = "icudtl.dat";
        project.app_library_path = TEST_APP_PATH;
        m_controller =
            ScrivioViewControllerCreate(kHostGeometry.width(), kHostGeometry.height(), ScrivioEngineCreate(&project));
        QVERIFY(m_controller);
        m_view = ScrivioViewControllerGetView(m_controller);
        QVERIFY(ScrivioViewEmbedInNativeWindow(m_view, m_host->id()));
        bool drawn = false;
        ScrivioEngineSetNextFrameCallback(ScrivioViewControllerGetEngine(m_controller), noteFrame, &drawn);
        ScrivioViewControllerForceRedraw(m_controller);
        QTRY_VERIFY(drawn);
        runApp(std::make_unique<MyApp>(AppOptions{1ms}));
        ScrivioViewShow(m_view);
        QTRY_VERIFY(speedButton() && speedButton()->isVisible());
    }

    void cleanup()
    {
        ScrivioViewControllerDestroy(std::exchange(m_controller, nullptr));
        m_host.reset();
    }

    void theViewFillsItsNativeParentAndFollowsItsSize()
    {
        const auto viewWindow = xcb_window_t(ScrivioViewGetNativeWindow(m_view));
        QCOMPARE(m_host->parentOf(viewWindow), m_host->id());
        QCOMPARE(m_host->geometryOf(viewWindow), QRect(QPoint(0, 0), kHostGeometry.size()));
        QCOMPARE(view()->size(), kHostGeometry.size());
        QCOMPARE(view()->mapToGlobal(QPoint(0, 0)), kHostGeometry.topLeft());

        const QSize larger(900, 640);
        m_host->resize(larger, viewWindow);
        QTRY_COMPARE(view()->size(), larger);
        QTRY_COMPARE(app()->size(), larger);
        QCOMPARE(m_host->geometryOf(viewWindow), QRect(QPoint(0, 0), larger));
    }

    void keysTypedInTheHostReachTheFocusedControl()
    {
        auto *text = view()->findChild<QPlainTextEdit *>(u"scannedText"_s);
        QVERIFY(text);
        m_host->focus(xcb_window_t(ScrivioViewGetNativeWindow(m_view)));
        QTRY_VERIFY(view()->isActiveWindow());
        text->setFocus();
        QCOMPARE(QProcess::execute(u"xdotool"_s, {u"type"_s, u"--delay"_s, u"20"_s, u"Scan 42"_s}), 0);
        QTRY_COMPARE(text->toPlainText(), u"Scan 42"_s);
    }

    void aDialogOpensCentredOnTheHostWindow()
    {
        speedButton()->click();
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = view()->findChild<QDialog *>()) && dialog->isVisible());
        QCOMPARE(dialog->windowHandle()->transientParent()->winId(), WId(m_host->id()));

        // Where Qt centres the same dialog on a top-level window of the host's geometry (with
        // no window manager on this display, it leaves room for a frame it has to guess).
        QWidget topLevel;
        topLevel.setGeometry(kHostGeometry);
        topLevel.show();
        QDialog probe(&topLevel);
        probe.resize(dialog->size());
        probe.show();
        QTRY_VERIFY(probe.isVisible());
        QVERIFY(kHostGeometry.contains(dialog->geometry()));
        QCOMPARE(dialog->geometry(), probe.geometry());
        dialog->reject();
    }

private:
    QWidget *view() const { return reinterpret_cast<QWidget *>(m_view); }
    QWidget *app() const { return view()->findChild<MyApp *>(); }
    QToolButton *speedButton() const { return view()->findChild<QToolButton *>(u"speedButton"_s); }

    test::RegistryScope m_registry;
    std::optional<QTemporaryDir> m_folder;
    std::optional<NativeHostWindow> m_host;
    ScrivioViewControllerRef m_controller = nullptr;
    ScrivioViewRef m_view = nullptr;
};

QTEST_MAIN(TestNativeEmbedding)
#include "test_native_embedding.moc"
