// The app library's entry point, called by the engine once its view exists.
#include "my_app.h"
#include "services/app_services.h"
#include "scrivio/app_runner.h"

#include <QCoreApplication>

#if defined(_WIN32)
#  define SCRIVIO_APP_API __declspec(dllexport)
#else
#  define SCRIVIO_APP_API __attribute__((visibility("default")))
#endif

extern "C" SCRIVIO_APP_API void ScrivioAppMain(void)
{
    QCoreApplication::setApplicationName(QStringLiteral("Scrivio"));
    QCoreApplication::setOrganizationName(QStringLiteral("Scrivio"));
    scrivio::registerAppServices();
    scrivio::runApp(std::make_unique<scrivio::MyApp>());
}
