/* The C API of the Scrivio UI engine: what a native host needs to start the app library,
 * embed its view, register native plug-ins and run it. Opaque handles only, so the host
 * and the engine can be built by different compilers. */
#ifndef SCRIVIO_ENGINE_H
#define SCRIVIO_ENGINE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "scrivio_engine_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Paths are UTF-16 on Windows, as the Win32 API hands them out, and UTF-8 elsewhere. */
#ifdef _WIN32
typedef wchar_t ScrivioPathChar;
#else
typedef char ScrivioPathChar;
#endif

typedef struct ScrivioEngineState *ScrivioEngineRef;
typedef struct ScrivioMessengerState *ScrivioMessengerRef;
typedef struct ScrivioViewControllerState *ScrivioViewControllerRef;
typedef struct ScrivioViewState *ScrivioViewRef;
typedef struct ScrivioPluginRegistrarState *ScrivioPluginRegistrarRef;

/* The project description: where the app library and its data lie. Relative paths are
 * resolved against the folder of the running executable, not the working folder. */
typedef struct {
    const ScrivioPathChar *assets_path;
    const ScrivioPathChar *icu_data_path; /* passed on; the engine does not need the file */
    const ScrivioPathChar *app_library_path;
    const char *entrypoint; /* NULL or "" for the default entry point */
    int entrypoint_argc;
    const char **entrypoint_argv; /* UTF-8; NULL when entrypoint_argc is 0 */
} ScrivioEngineProperties;

/* Exported by the app library: its default entry point. */
#define SCRIVIO_APP_DEFAULT_ENTRYPOINT "ScrivioAppMain"
typedef void (*ScrivioAppEntrypoint)(void);

typedef void (*ScrivioNextFrameCallback)(void *user_data);

/* 1. Creates the engine: the UI toolkit's application object, the service registry, and
 *    the app library loaded with its entry point resolved. NULL on failure, with the reason
 *    on standard error. */
SCRIVIO_ENGINE_API ScrivioEngineRef ScrivioEngineCreate(const ScrivioEngineProperties *properties);
/* 14. Destroys an engine that no view controller has taken over. */
SCRIVIO_ENGINE_API bool ScrivioEngineDestroy(ScrivioEngineRef engine);
/* 2. The channel that plug-ins and the app share: the engine's service registry. */
SCRIVIO_ENGINE_API ScrivioMessengerRef ScrivioEngineGetMessenger(ScrivioEngineRef engine);
/* 6. The registrar through which the named plug-in registers its service. */
SCRIVIO_ENGINE_API ScrivioPluginRegistrarRef ScrivioEngineGetPluginRegistrar(ScrivioEngineRef engine,
                                                                             const char *plugin_name);
/* 8. Picks up fonts installed or removed while running. */
SCRIVIO_ENGINE_API void ScrivioEngineReloadSystemFonts(ScrivioEngineRef engine);
/* 9. Calls callback once, after the next frame of the view has been rendered. */
SCRIVIO_ENGINE_API void ScrivioEngineSetNextFrameCallback(ScrivioEngineRef engine, ScrivioNextFrameCallback callback,
                                                          void *user_data);
/* 11. Re-reads the process's standard streams after the host reopened them. */
SCRIVIO_ENGINE_API void ScrivioEngineResyncOutputStreams(void);

/* 3. Creates the view of width x height physical pixels; the view controller takes the
 *    engine over (also when it fails) and starts the app's entry point. NULL on failure. */
SCRIVIO_ENGINE_API ScrivioViewControllerRef ScrivioViewControllerCreate(int width, int height, ScrivioEngineRef engine);
/* 13. Shuts down the view and the engine it took over. */
SCRIVIO_ENGINE_API void ScrivioViewControllerDestroy(ScrivioViewControllerRef controller);
SCRIVIO_ENGINE_API ScrivioEngineRef ScrivioViewControllerGetEngine(ScrivioViewControllerRef controller);
/* 4. */
SCRIVIO_ENGINE_API ScrivioViewRef ScrivioViewControllerGetView(ScrivioViewControllerRef controller);
/* 10. Renders a frame even while the view is still hidden. */
SCRIVIO_ENGINE_API void ScrivioViewControllerForceRedraw(ScrivioViewControllerRef controller);
/* Embeds the view in a native window of the host (an HWND on Windows, an X11 window id on
 * X11): the view fills the parent's client area, and the toolkit takes the view's screen,
 * scale and global positions from the parent. The host keeps the view filling its client
 * area when it resizes, and gives it the keyboard focus. False when it cannot be embedded.
 * On Windows the engine also embeds the view on its own once the host has made it a child
 * window (SetParent on the window of operation 5). */
SCRIVIO_ENGINE_API bool ScrivioViewEmbedInNativeWindow(ScrivioViewRef view, uintptr_t native_parent);

#ifdef _WIN32
/* 5. The view's native child window, for the host to embed. */
SCRIVIO_ENGINE_API HWND ScrivioViewGetHWND(ScrivioViewRef view);
/* 7. Offers a top-level window message to the engine first; true when it handled it. */
SCRIVIO_ENGINE_API bool ScrivioViewControllerHandleTopLevelWindowProc(ScrivioViewControllerRef controller, HWND hwnd,
                                                                      UINT message, WPARAM wparam, LPARAM lparam,
                                                                      LRESULT *result);
/* 12. DPI of a monitor; 96 is 100 %. */
SCRIVIO_ENGINE_API UINT ScrivioDesktopGetDpiForMonitor(HMONITOR monitor);
#else
/* 5. The view's native window id. */
SCRIVIO_ENGINE_API uintptr_t ScrivioViewGetNativeWindow(ScrivioViewRef view);
/* 12. DPI of the primary screen; 96 is 100 %. */
SCRIVIO_ENGINE_API unsigned ScrivioDesktopGetPrimaryScreenDpi(void);

/* The primary screen's work area (the screen less its panels and docks) in logical pixels;
 * false when there is no screen. */
SCRIVIO_ENGINE_API bool ScrivioDesktopGetPrimaryScreenWorkArea(int *x, int *y, int *width, int *height);
/* The smallest size, in logical pixels, the top-level view can be made. */
SCRIVIO_ENGINE_API void ScrivioViewSetMinimumSize(ScrivioViewRef view, int width, int height);

/* For hosts without a window layer of their own: the view itself becomes the top-level
 * window, titled and placed at (x, y) in logical pixels. It stays hidden until shown. */
SCRIVIO_ENGINE_API void ScrivioViewSetTopLevel(ScrivioViewRef view, const char *title_utf8, int x, int y);
SCRIVIO_ENGINE_API void ScrivioViewShow(ScrivioViewRef view);
/* Runs the event loop until the last window has been closed; returns its exit code. */
SCRIVIO_ENGINE_API int ScrivioEngineRunEventLoop(ScrivioEngineRef engine);
#endif

#ifdef __cplusplus
}
#endif

#endif /* SCRIVIO_ENGINE_H */
