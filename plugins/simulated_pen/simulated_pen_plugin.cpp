#include "simulated_pen_plugin.h"

#include "scenario.h"
#include "scrivio/plugin_registrar.h"
#include "simulated_central.h"

#include <QFile>

#include <cstdio>
#include <optional>
#include <utility>

namespace {

std::optional<scrivio::simulated_pen::Scenario> &loadedScenario()
{
    static std::optional<scrivio::simulated_pen::Scenario> scenario;
    return scenario;
}

} // namespace

extern "C" bool SimulatedPenLoadScenario(const char *path_utf8)
{
    const QString path = QString::fromUtf8(path_utf8 ? path_utf8 : "");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Cannot read the scenario %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    QString error;
    auto scenario = scrivio::simulated_pen::parseScenario(QString::fromUtf8(file.readAll()), &error);
    if (!scenario) {
        std::fprintf(stderr, "Scenario %s, %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    loadedScenario() = std::move(scenario);
    return true;
}

extern "C" void SimulatedPenRegisterWithRegistrar(ScrivioPluginRegistrarRef registrar)
{
    auto *plugin = scrivio::PluginRegistrar::fromHandle(registrar);
    if (!plugin)
        return;
    // Handed over, not copied: the central lets each step go once played.
    auto central = std::make_shared<scrivio::simulated_pen::SimulatedCentral>(
        std::exchange(loadedScenario(), std::nullopt).value_or(scrivio::simulated_pen::Scenario{}));
    plugin->registry().add<scrivio::platform::BleCentral>(central);
}
