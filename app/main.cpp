// The app library's entry point, called by the engine once its view exists.
#include "app_export.h"
#include "my_app.h"
#include "scrivio/app_runner.h"
#include "services/app_services.h"

#include <QCoreApplication>

extern "C" SCRIVIO_APP_API void ScrivioAppMain(void)
{
    QCoreApplication::setApplicationName(QStringLiteral("Scrivio"));
    QCoreApplication::setOrganizationName(QStringLiteral("Scrivio"));
    scrivio::registerAppServices();
    scrivio::runApp(std::make_unique<scrivio::MyApp>());
}
