#include "engine.h"

#include "engine_view.h"
#include "scrivio/app_runner.h"
#include "scrivio/file_asset_bundle.h"

#include <QDir>
#include <QLibrary>
#include <QTimer>

#include <cstdio>
#include <utility>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

Engine *s_current = nullptr;

// QApplication keeps references to argc and argv for its whole life. The host's arguments
// belong to the app and are not offered to the toolkit's own option parser.
int s_argc = 1;
char s_programName[] = "Scrivio";
char *s_argv[] = {s_programName, nullptr};

QString fromPathChars(const ScrivioPathChar *path)
{
    if (!path)
        return {};
#ifdef _WIN32
    return QString::fromWCharArray(path);
#else
    return QString::fromUtf8(path);
#endif
}

// Relative paths of the project are relative to the executable's folder, so the program
// starts the same whatever the working folder.
QString resolveProjectPath(const QString &path)
{
    if (path.isEmpty())
        return {};
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(path));
}

void printError(const QString &message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

std::unique_ptr<Engine> Engine::create(const ScrivioEngineProperties &properties)
{
    std::unique_ptr<Engine> engine(new Engine);
    if (!QCoreApplication::instance())
        engine->m_ownedApplication = std::make_unique<QApplication>(s_argc, s_argv);

    for (int i = 0; i < properties.entrypoint_argc && properties.entrypoint_argv; ++i)
        engine->m_arguments.append(QString::fromUtf8(properties.entrypoint_argv[i]));

    const QString libraryPath = resolveProjectPath(fromPathChars(properties.app_library_path));
    QLibrary appLibrary(libraryPath);
    if (!appLibrary.load()) {
        printError(u"Failed to load the app library %1: %2"_s.arg(QDir::toNativeSeparators(libraryPath),
                                                                  appLibrary.errorString()));
        return nullptr;
    }
    const QByteArray entrypointName = properties.entrypoint && *properties.entrypoint
        ? QByteArray(properties.entrypoint)
        : QByteArray(SCRIVIO_APP_DEFAULT_ENTRYPOINT);
    engine->m_entrypoint = reinterpret_cast<ScrivioAppEntrypoint>(appLibrary.resolve(entrypointName.constData()));
    if (!engine->m_entrypoint) {
        printError(u"The app library %1 has no entry point %2"_s.arg(QDir::toNativeSeparators(libraryPath),
                                                                     QString::fromUtf8(entrypointName)));
        return nullptr;
    }
    // The library stays loaded until the process ends: its objects may outlive the engine.

    const QString assetsPath = resolveProjectPath(fromPathChars(properties.assets_path));
    ServiceRegistry::instance().add<platform::AssetBundle>(std::make_shared<FileAssetBundle>(assetsPath));

    s_current = engine.get();
    return engine;
}

Engine::~Engine()
{
    delete m_view.data();
    // Services may hold toolkit objects: release them while the toolkit is still there.
    ServiceRegistry::instance().clear();
    m_registrars.clear();
    if (s_current == this)
        s_current = nullptr;
    m_ownedApplication.reset();
}

Engine *Engine::current()
{
    return s_current;
}

PluginRegistrar *Engine::registrar(const QString &pluginName)
{
    auto &registrar = m_registrars[pluginName];
    if (!registrar)
        registrar = std::make_unique<PluginRegistrar>(pluginName, ServiceRegistry::instance());
    return registrar.get();
}

void Engine::attachView(EngineView *view)
{
    m_view = view;
}

void Engine::startApp()
{
    if (m_appStarted)
        return;
    m_appStarted = true;
    m_entrypoint();
}

void Engine::setRoot(std::unique_ptr<QWidget> root)
{
    if (!m_view) {
        printError(u"No view to run the app in; its root is dropped."_s);
        return;
    }
    m_view->setContent(std::move(root));
}

void Engine::quit(int exitCode)
{
    // The host shows its window from the next-frame callback: a run that ends before that
    // never shows it.
    m_quitting = true;
    m_nextFrameCallback = nullptr;
    m_nextFrameUserData = nullptr;
    QObject *context = m_view ? static_cast<QObject *>(m_view.data()) : QCoreApplication::instance();
    QTimer::singleShot(0, context, [view = m_view, exitCode] {
#ifdef _WIN32
        // The Windows host runs its own message loop, which ends when its window is destroyed:
        // closing it is the way out a user takes.
        if (view) {
            const HWND own = reinterpret_cast<HWND>(view->winId());
            const HWND topLevel = GetAncestor(own, GA_ROOT);
            if (topLevel && topLevel != own) {
                PostMessageW(topLevel, WM_CLOSE, 0, 0);
                return;
            }
        }
#else
        Q_UNUSED(view)
#endif
        QCoreApplication::exit(exitCode);
    });
}

void Engine::setNextFrameCallback(ScrivioNextFrameCallback callback, void *userData)
{
    if (m_quitting)
        return;
    m_nextFrameCallback = callback;
    m_nextFrameUserData = userData;
}

void Engine::frameRendered()
{
    if (!m_nextFrameCallback)
        return;
    const auto callback = std::exchange(m_nextFrameCallback, nullptr);
    void *const userData = std::exchange(m_nextFrameUserData, nullptr);
    // Not from inside the paint: the callback typically shows or resizes the window.
    QObject *context = m_view ? static_cast<QObject *>(m_view.data()) : QCoreApplication::instance();
    QTimer::singleShot(0, context, [callback, userData] { callback(userData); });
}

void runApp(std::unique_ptr<QWidget> root)
{
    if (Engine *engine = Engine::current()) {
        engine->setRoot(std::move(root));
        return;
    }
    printError(u"No running engine; the app's root is dropped."_s);
}

QStringList appArguments()
{
    const Engine *engine = Engine::current();
    return engine ? engine->entrypointArguments() : QStringList();
}

void quitApp(int exitCode)
{
    if (Engine *engine = Engine::current())
        engine->quit(exitCode);
    else
        QCoreApplication::exit(exitCode);
}

} // namespace scrivio
