// What one log call costs the calling thread, measured against a real Documents folder in
// a temporary home. Console output goes wherever stdout points: run it with >/dev/null to
// see the call itself, or on a terminal to include the console.
#include "services/qt_standard_folders.h"
#include "scrivio/service_registry.h"
#include "utils/log_writer.h"
#include "utils/logger_utils.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    QCoreApplication app(argc, argv);
    scrivio::ServiceRegistry::instance().add<scrivio::platform::DocumentsFolder>(
        std::make_shared<scrivio::QtDocumentsFolder>());

    constexpr int kRounds = 30;
    constexpr int kCallsPerRound = 2000;
    const QString text = u"ble handle receiver data end:The quick brown fox jumps over the lazy dog."_s;
    std::vector<double> perCallMicros;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCallsPerRound; ++i)
            scrivio::LoggerUtils::d(text);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        perCallMicros.push_back(std::chrono::duration<double, std::micro>(elapsed).count() / kCallsPerRound);
        scrivio::LogWriter::instance().flush();
    }
    std::sort(perCallMicros.begin(), perCallMicros.end());
    std::fprintf(stderr, "log call on the calling thread: median %.2f us, best %.2f us, worst %.2f us (%d rounds of %d calls)\n",
                 perCallMicros[kRounds / 2], perCallMicros.front(), perCallMicros.back(), kRounds, kCallsPerRound);
    return 0;
}
