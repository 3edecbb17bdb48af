// The app library's entry point, called by the engine once its view exists.
#include "app_export.h"
#include "my_app.h"
#include "page/launch_logo.h"
#include "scrivio/app_runner.h"
#include "services/app_services.h"

#include <QGuiApplication>

extern "C" SCRIVIO_APP_API void ScrivioAppMain(void)
{
    // First: the logo decodes while the rest of the first screen is built.
    scrivio::launch_logo::startDecoding();
    QCoreApplication::setApplicationName(QStringLiteral("Scrivio"));
    QCoreApplication::setOrganizationName(QStringLiteral("Scrivio"));
    // Names the desktop entry, so that a Wayland desktop shows the window with its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(SCRIVIO_APP_ID));
    scrivio::registerAppServices();
    scrivio::runApp(std::make_unique<scrivio::MyApp>());
}
