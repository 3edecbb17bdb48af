// What one log call costs the calling thread, measured against a real Documents folder in
// a temporary home, and how large a day's log file grows in a session of scanning and typing.
// Console output goes wherever stdout points: run it with >/dev/null to see the call itself,
// or on a terminal to include the console.
#include "scrivio/service_registry.h"
#include "services/qt_standard_folders.h"
#include "utils/file_utils.h"
#include "utils/log_format.h"
#include "utils/log_writer.h"
#include "utils/logger_utils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The median cost of one log call of text on the calling thread, in microseconds.
double medianCallMicros(const QString &text, int rounds, int callsPerRound)
{
    std::vector<double> perCallMicros;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < callsPerRound; ++i)
            scrivio::LoggerUtils::d(text);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        perCallMicros.push_back(std::chrono::duration<double, std::micro>(elapsed).count() / callsPerRound);
        scrivio::LogWriter::instance().flush();
    }
    std::sort(perCallMicros.begin(), perCallMicros.end());
    return perCallMicros[perCallMicros.size() / 2];
}

// A session as the home screen logs it: 105 scans of about 2 KB, each logged with the whole
// text before and after it, and 500 keystrokes, each logged with the whole text. Returns the
// size of the day's log file it leaves.
qint64 sessionLogBytes()
{
    const QString documents = scrivio::FileUtils::getFileDir();
    const QString path = scrivio::log_format::logFilePath(documents, QDate::currentDate());
    QFile::remove(path);
    const QString scan = u"Scanning pens read printed lines and send them on to the computer. "_s.repeated(30);
    QString text;
    int keystrokes = 0;
    for (int scanNumber = 1; scanNumber <= 105; ++scanNumber) {
        const QString before = text;
        text += scan;
        scrivio::LoggerUtils::d(u"update text:"_s + text + u", true, "_s + before);
        for (; keystrokes < scanNumber * 500 / 105; ++keystrokes) {
            text += u'x';
            scrivio::LoggerUtils::d(u"handle text change "_s + text + u", false, true"_s);
        }
    }
    scrivio::LogWriter::instance().flush();
    return QFileInfo(path).size();
}

} // namespace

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
    const QString shortText = u"ble handle receiver data end:The quick brown fox jumps over the lazy dog."_s;
    const QString longText =
        u"handle text change "_s + u"The quick brown fox jumps over the lazy dog. "_s.repeated(4500);
    std::fprintf(stderr,
                 "log call on the calling thread: median %.2f us (a short line), %.2f us (a %lld-character line)\n",
                 medianCallMicros(shortText, kRounds, kCallsPerRound), medianCallMicros(longText, 10, 20),
                 static_cast<long long>(longText.size()));
    std::fprintf(stderr, "a session of 105 scans of 2 KB and 500 keystrokes: log file of %.1f KB\n",
                 sessionLogBytes() / 1024.0);
    return 0;
}
