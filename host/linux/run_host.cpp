#include "run_host.h"

#include "host_files.h"
#include "host_options.h"
#include "window_fit.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kWindowX = 10;
constexpr int kWindowY = 10;
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
// The smallest window at which every control of every screen can still be reached.
constexpr WindowSize kMinimumSize{400, 300};
// A window manager's title bar, added above the window's own size; kept free when the window
// must shrink to fit the screen.
constexpr int kTitleBarAllowance = 40;

// Whether Qt has a display to open the window on: an X or Wayland display, or a platform
// named outright (offscreen, vnc, ...). Without one Qt would abort.
bool hasDisplay()
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char *value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

// The window of 1280 × 720 at (10, 10) where the screen's work area holds it, otherwise fitted into it; in
// logical pixels.
WindowRect windowPlacement()
{
    const WindowRect wanted{kWindowX, kWindowY, kWindowWidth, kWindowHeight};
    WindowRect area;
    if (!ScrivioDesktopGetPrimaryScreenWorkArea(&area.x, &area.y, &area.width, &area.height))
        return wanted;
    return FitWindow(wanted, area, kMinimumSize, kTitleBarAllowance);
}

int failToCreateView()
{
    std::fputs("Failed to create view controller.\n", stderr);
    return 1;
}

void showWhenFirstFrameIsReady(void *view)
{
    ScrivioViewShow(static_cast<ScrivioViewRef>(view));
}

} // namespace

int RunScrivioHost(const std::vector<const char *> &appArguments, RegisterPlugins registerPlugins)
{
    if (!hasDisplay()) {
        std::fputs(kNoDisplayMessage, stderr);
        return 1;
    }
    // The arguments belong to the app; they are handed over unread.
    const std::string assetsPath = BundledOrInstalledPath(std::string("data/") + SCRIVIO_ASSETS_FOLDER);
    ScrivioEngineProperties project{};
    project.assets_path = assetsPath.c_str();
    project.icu_data_path = "data/icudtl.dat";
    project.app_library_path = "data/app.so";
    project.entrypoint = "";
    project.entrypoint_argc = static_cast<int>(appArguments.size());
    project.entrypoint_argv = appArguments.empty() ? nullptr : const_cast<const char **>(appArguments.data());

    ScrivioEngineRef engine = ScrivioEngineCreate(&project);
    if (!engine)
        return failToCreateView();
    const double scale = ScrivioDesktopGetPrimaryScreenDpi() / 96.0;
    const WindowRect placement = windowPlacement();
    ScrivioViewControllerRef controller = ScrivioViewControllerCreate(
        static_cast<int>(placement.width * scale), static_cast<int>(placement.height * scale), engine);
    if (!controller)
        return failToCreateView();
    ScrivioViewRef view = ScrivioViewControllerGetView(controller);

    registerPlugins(engine);
    ScrivioViewSetMinimumSize(view, kMinimumSize.width, kMinimumSize.height);
    ScrivioViewSetTopLevel(view, "Scrivio", placement.x, placement.y);
    ScrivioEngineSetNextFrameCallback(engine, showWhenFirstFrameIsReady, view);
    ScrivioViewControllerForceRedraw(controller);

    ScrivioEngineRunEventLoop(engine);
    ScrivioViewControllerDestroy(controller);
    return 0;
}
