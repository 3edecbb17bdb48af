// The app library's entry point, called by the engine once its view exists.
#include "app_export.h"
#include "my_app.h"
#include "page/launch_logo.h"
#include "scrivio/app_runner.h"
#include "scrivio/platform/app_data_folder.h"
#include "scrivio/service_registry.h"
#include "services/app_services.h"
#include "services/single_instance.h"
#include "utils/quit_signals.h"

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

    // One run per profile: a later start hands over to the running one, which keeps the text.
    std::unique_ptr<scrivio::SingleInstance> instance;
    const auto appData = scrivio::ServiceRegistry::instance().get<scrivio::platform::AppDataFolder>();
    if (appData && !appData->path().isEmpty()) {
        instance = std::make_unique<scrivio::SingleInstance>(appData->path());
        if (instance->claim(scrivio::appArguments()) == scrivio::SingleInstance::Role::HandedOver) {
            scrivio::quitApp(0);
            return;
        }
    }

    auto app = std::make_unique<scrivio::MyApp>();
    if (instance) {
        QObject::connect(instance.get(), &scrivio::SingleInstance::anotherStart, app.get(),
                         &scrivio::MyApp::anotherStart);
        instance.release()->setParent(app.get());
    }
    new scrivio::QuitSignals(app.get());
    scrivio::runApp(std::move(app));
}
