// How soon each scan is heard with "Read each scan aloud" on: the home screen with the given
// number of characters restored from the saved session, the real speech-dispatcher engine, and
// scans sent through the pen link, each once the one before has been heard through. Measured
// for each scan from its last notification: the first sound on the sound server's null sink and
// the engine's start. Needs the private sound server and speech-dispatcher of
// tests/tts_plugin/run_with_speech_services.py; run with
//   benchmarks/read_each_scan.sh [BUILD_DIR]
// or by hand: run_with_speech_services.py bench_read_each_scan [--chars N] [--scans N] [--out FILE].
#include "my_app.h"
#include "recording_tts.h"
#include "speech_bench_fixture.h"
#include "speech_dispatcher_tts.h"
#include "speech_recording.h"
#include "state/ble_result_provider.h"
#include "state/scanned_text_document.h"
#include "state/speech_controller.h"
#include "utils/shared_pre_utils.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;
using namespace scrivio;
using bench::fail;

namespace {

const QString kPen = u"pen"_s;

struct Options {
    qsizetype characters = qsizetype{1024} * 1024;
    int scans = 10;
    QString out;
};

Options parseOptions(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--chars") == 0 && i + 1 < argc) {
            options.characters = std::atoll(argv[++i]);
        } else if (std::strcmp(argv[i], "--scans") == 0 && i + 1 < argc) {
            options.scans = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            options.out = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: bench_read_each_scan [--chars N] [--scans N] [--out FILE]\n");
            std::exit(2);
        }
    }
    return options;
}

// A short sentence of its own for each scan.
QString scanSentence(int i)
{
    static const QStringList kSubjects{u"The red kite"_s,    u"A small boat"_s,  u"The old clock"_s, u"My brother"_s,
                                       u"The green door"_s,  u"A quiet river"_s, u"The tall tree"_s, u"Her letter"_s,
                                       u"The night train"_s, u"A warm bread"_s};
    static const QStringList kEndings{u"came back today."_s, u"is near the house."_s, u"waits by the road."_s};
    return kSubjects.at(i % kSubjects.size()) + u' ' + kEndings.at((i / kSubjects.size()) % kEndings.size());
}

struct Figures {
    std::vector<qint64> firstSound; // from the last notification
    std::vector<qint64> start;
};

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parseOptions(argc, argv);
    QTemporaryDir documents;
    const QString appData = bench::prepareSavedSession(documents, options.characters, argc, argv);
    if (appData.isEmpty())
        return fail("cannot prepare the saved session");

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    test::SoundRecorder sound; // its clock serves the engine's records: it outlives the engine
    // The engines go with the screens, before the application and the statics they use.
    const auto emptyRegistry = qScopeGuard([] { ServiceRegistry::instance().clear(); });
    const auto engine = std::make_shared<test::RecordingTts>(std::make_shared<SpeechDispatcherTts>(), sound);
    const auto central = bench::addSpeechHomeServices(documents, appData, engine);
    if (!SharedPreUtils::setReadEachScan(true))
        return fail("cannot store the read each scan setting");
    MyApp root(AppOptions{std::chrono::milliseconds(1)});
    bench::openHomeWithPen(root, *central, kPen);

    auto *speech = root.findChild<SpeechController *>();
    auto *readEach = root.findChild<QCheckBox *>(u"readEachScanSwitch"_s);
    if (!speech || !readEach || !readEach->isChecked())
        return fail("the home screen does not read each scan");
    if (!bench::waitForVoices(speech))
        return fail("speech-dispatcher offers no voice for the speech language");
    BLEResultProvider *result = root.bleResultProvider();
    const qsizetype restored = scanned_text::textLength(result->textModel());
    if (restored < options.characters)
        return fail("the saved session was not restored whole");
    QStringList appended;
    QObject::connect(result, &BLEResultProvider::scanAppended,
                     [&](int from, int to) { appended.append(scanned_text::text(result->textModel(), from, to)); });

    if (!sound.start())
        return fail("cannot record the null sink (run under run_with_speech_services.py)");
    QTest::qWait(300);
    Figures figures;
    for (int i = 0; i < options.scans; ++i) {
        const QByteArray bytes = scanSentence(i).toUtf8();
        central->notify(kPen, "[START]");
        for (qsizetype at = 0; at < bytes.size(); at += 20)
            central->notify(kPen, bytes.mid(at, 20));
        const qint64 sent = sound.now();
        central->notify(kPen, "[END]");
        const auto ended = [&] {
            return engine->eventsOf(u"completion"_s).size() > i || !engine->eventsOf(u"error"_s).isEmpty()
                || !engine->eventsOf(u"cancel"_s).isEmpty();
        };
        if (!QTest::qWaitFor(ended, 30000) || engine->eventsOf(u"completion"_s).size() != i + 1)
            return fail("a scan was not read to its end");
        if (appended.size() != i + 1 || engine->spokenTexts() != appended)
            return fail("the engine was not handed the scan");
        // Heard through: the sink has been quiet for a while before the next scan is sent.
        if (!QTest::qWaitFor([&] { return sound.now() - sound.lastSoundAt() > 300; }, 10000))
            return fail("the sink does not go quiet");
        const qint64 heard = sound.firstSoundAt(sent);
        if (heard < 0)
            return fail("a scan was not heard");
        figures.firstSound.push_back(heard - sent);
        figures.start.push_back(engine->eventsOf(u"start"_s).at(i).at - sent);
    }
    if (!sound.finish())
        std::fprintf(stderr, "warning: the sound server kept the recording\n");

    QString each;
    for (const qint64 ms : figures.firstSound)
        each += (each.isEmpty() ? u""_s : u","_s) + QString::number(ms);
    const QString line = u"chars %1 scans %2 median_first_sound_ms %3 worst_first_sound_ms %4 median_start_ms %5 "
                         u"worst_start_ms %6 first_sound_ms %7\n"_s.arg(restored)
                             .arg(options.scans)
                             .arg(median(figures.firstSound))
                             .arg(*std::max_element(figures.firstSound.begin(), figures.firstSound.end()))
                             .arg(median(figures.start))
                             .arg(*std::max_element(figures.start.begin(), figures.start.end()))
                             .arg(each);
    std::fprintf(stderr, "%s", qPrintable(line));
    if (!options.out.isEmpty()) {
        QFile out(options.out);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Text) || out.write(line.toUtf8()) < 0)
            return fail("cannot write the figures");
    }
    return 0;
}
