// How soon read aloud is heard, and whether the screen stalls meanwhile, as the scanned text
// grows: the home screen with the given number of characters restored from the saved session,
// the real speech-dispatcher engine, and the read aloud button pressed. Measured from the press:
// the first sound on the sound server's null sink, the engine's start, the time the press itself
// took on the UI thread, and the longest the UI thread went without serving a 1 ms timer from the
// press until a second after the first sound. Needs the private sound server and speech-dispatcher
// of tests/tts_plugin/run_with_speech_services.py; run the sizes side by side with
//   benchmarks/read_aloud.sh [BUILD_DIR]
// or one by hand: run_with_speech_services.py bench_read_aloud --chars N [--out FILE].
#include "my_app.h"
#include "speech_bench_fixture.h"
#include "speech_dispatcher_tts.h"
#include "speech_recording.h"
#include "state/ble_result_provider.h"
#include "state/scanned_text_document.h"
#include "state/speech_controller.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;
using namespace scrivio;
using bench::fail;

namespace {

struct Options {
    qsizetype characters = 2048;
    QString out;
};

Options parseOptions(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--chars") == 0 && i + 1 < argc) {
            options.characters = std::atoll(argv[++i]);
        } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            options.out = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: bench_read_aloud [--chars N] [--out FILE]\n");
            std::exit(2);
        }
    }
    return options;
}

// The longest wait between two turns of the event loop, seen by a 1 ms timer.
class StallWatch {
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceLast.nsecsElapsed());
            m_sinceLast.start();
        });
    }
    void start()
    {
        m_longest = 0;
        m_sinceLast.start();
        m_timer.start();
    }
    double longestMillis() const { return double(m_longest) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longest = 0;
};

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
    // The engines go with the screens, before the application and the statics they use.
    const auto emptyRegistry = qScopeGuard([] { ServiceRegistry::instance().clear(); });
    const auto central = bench::addSpeechHomeServices(documents, appData, std::make_shared<SpeechDispatcherTts>());
    MyApp root(AppOptions{std::chrono::milliseconds(1)});
    bench::openHomeWithPen(root, *central, u"pen"_s);

    auto *speech = root.findChild<SpeechController *>();
    auto *readAloud = root.findChild<QToolButton *>(u"readAloudButton"_s);
    if (!speech || !readAloud)
        return fail("the home screen has no read aloud");
    if (!bench::waitForVoices(speech))
        return fail("speech-dispatcher offers no voice for the speech language");
    const qsizetype restored = scanned_text::textLength(root.bleResultProvider()->textModel());
    if (restored < options.characters)
        return fail("the saved session was not restored whole");

    test::SoundRecorder sound;
    if (!sound.start())
        return fail("cannot record the null sink (run under run_with_speech_services.py)");
    QTest::qWait(300);
    StallWatch stalls;
    stalls.start();
    const qint64 pressed = sound.now();
    QElapsedTimer press;
    press.start();
    readAloud->click();
    const double pressMillis = double(press.nsecsElapsed()) / 1e6;
    qint64 started = -1;
    (void)QTest::qWaitFor(
        [&] {
            if (started < 0 && speech->isSpeaking())
                started = sound.now();
            return sound.firstSoundAt(pressed) >= 0;
        },
        60000);
    const qint64 heard = sound.firstSoundAt(pressed);
    QTest::qWait(1000);
    const double longestStall = stalls.longestMillis();
    speech->_stopAudio();
    if (!QTest::qWaitFor([speech] { return speech->ttsState() == TtsState::stopped; }, 5000))
        std::fprintf(stderr, "warning: speech did not stop\n");
    if (!sound.finish())
        std::fprintf(stderr, "warning: the sound server kept the recording\n");
    if (heard < 0)
        return fail("no sound within a minute");

    const QString figures = u"chars %1 first_sound_ms %2 start_ms %3 press_ms %4 longest_stall_ms %5\n"_s.arg(restored)
                                .arg(heard - pressed)
                                .arg(started < 0 ? -1 : started - pressed)
                                .arg(pressMillis, 0, 'f', 2)
                                .arg(longestStall, 0, 'f', 2);
    std::fprintf(stderr, "%s", qPrintable(figures));
    if (!options.out.isEmpty()) {
        QFile out(options.out);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Text) || out.write(figures.toUtf8()) < 0)
            return fail("cannot write the figures");
    }
    return 0;
}
