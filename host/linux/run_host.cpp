#include "run_host.h"

#include "host_files.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kWindowX = 10;
constexpr int kWindowY = 10;
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;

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
    ScrivioViewControllerRef controller = ScrivioViewControllerCreate(static_cast<int>(kWindowWidth * scale),
                                                                      static_cast<int>(kWindowHeight * scale), engine);
    if (!controller)
        return failToCreateView();
    ScrivioViewRef view = ScrivioViewControllerGetView(controller);

    registerPlugins(engine);
    ScrivioViewSetTopLevel(view, "Scrivio", kWindowX, kWindowY);
    ScrivioEngineSetNextFrameCallback(engine, showWhenFirstFrameIsReady, view);
    ScrivioViewControllerForceRedraw(controller);

    ScrivioEngineRunEventLoop(engine);
    ScrivioViewControllerDestroy(controller);
    return 0;
}
