// "Read each scan aloud" with the real speech-dispatcher engine: the home screen with the switch
// stored on, a fake pen sending scans, and the sound of the private null sink recorded. Run
// through run_with_speech_services.py, which provides the sound server and speech-dispatcher.
#include "fake_ble_central.h"
#include "fakes.h"
#include "log_reader.h"
#include "my_app.h"
#include "open_home.h"
#include "recording_tts.h"
#include "registry_scope.h"
#include "screen_services.h"
#include "speech_dispatcher_tts.h"
#include "speech_recording.h"
#include "state/ble_result_provider.h"
#include "state/ble_state_provider.h"
#include "state/scanned_text_document.h"
#include "state/speech_controller.h"
#include "utils/shared_pre_utils.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

const QString kPen = u"pen"_s;

// A scan as the pen sends it: a start marker, notifications of up to 20 bytes, an end marker.
void sendThroughPen(test::FakeBleCentral &central, const QString &scan)
{
    const QByteArray bytes = scan.toUtf8();
    central.notify(kPen, "[START]");
    for (qsizetype at = 0; at < bytes.size(); at += 20)
        central.notify(kPen, bytes.mid(at, 20));
    central.notify(kPen, "[END]");
}

} // namespace

class TestReadEachScanSpeech : public QObject {
    Q_OBJECT
private slots:
    // Scans that arrive while one is being read are read after it, in order, each whole and
    // each heard: what the engine is handed and what it reports, against what the sink plays.
    void scansArrivingTogetherAreEachHeardInTurn()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        test::SoundRecorder sound;
        test::RegistryScope registry;
        std::optional<MyApp> app;
        // The engine goes with the screens, before the recorder whose clock it uses and before
        // the application and the statics the engine uses.
        const auto emptyRegistry = qScopeGuard([&app] {
            app.reset();
            ServiceRegistry::instance().clear();
        });
        test::addScreenServices(registry, QDir(folder.path()));
        registry.add<platform::AppDataFolder>(std::make_shared<test::FakeAppDataFolder>(folder.filePath(u"data"_s)));
        const auto central = registry.add<platform::BleCentral>(std::make_shared<test::FakeBleCentral>());
        const auto engine = registry.add<platform::TextToSpeech>(
            std::make_shared<test::RecordingTts>(std::make_shared<SpeechDispatcherTts>(), sound));
        QVERIFY(SharedPreUtils::setReadEachScan(true));

        test::openHome(app);
        if (QTest::currentTestFailed())
            return;
        auto *readEach = app->findChild<QCheckBox *>(u"readEachScanSwitch"_s);
        QVERIFY(readEach);
        QVERIFY(readEach->isChecked());
        auto *speech = app->findChild<SpeechController *>();
        QVERIFY(speech);
        QTRY_VERIFY_WITH_TIMEOUT(!speech->voices().isEmpty(), 15000);
        QVERIFY2(speech->synthesisLanguage().name != u"N/A"_s, "speech-dispatcher offers no voice for en-US");
        central->advertise(kPen, u"Scrivio"_s);
        central->reportConnection(kPen, true);
        QCOMPARE(app->bleStateProvider()->state(), BLEStateProvider::Connected);

        BLEResultProvider *result = app->bleResultProvider();
        QStringList appended;
        connect(result, &BLEResultProvider::scanAppended, this,
                [&](int from, int to) { appended.append(scanned_text::text(result->textModel(), from, to)); });
        QVERIFY2(sound.start(), "cannot record the null sink (run under run_with_speech_services.py)");
        const QStringList scans{u"First scan here."_s, u"Second one now."_s, u"And the third."_s};
        for (const QString &scan : scans)
            sendThroughPen(*central, scan);

        QCOMPARE(appended.size(), scans.size());
        for (qsizetype i = 0; i < scans.size(); ++i)
            QCOMPARE(appended.at(i).trimmed(), scans.at(i));
        QTRY_VERIFY_WITH_TIMEOUT(engine->eventsOf(u"completion"_s).size() >= 3
                                     || !engine->eventsOf(u"error"_s).isEmpty()
                                     || !engine->eventsOf(u"cancel"_s).isEmpty(),
                                 15000);
        QTest::qWait(500); // nothing more follows
        QCOMPARE(engine->spokenTexts(), appended);
        QCOMPARE(engine->kinds(),
                 QStringList({u"start"_s, u"completion"_s, u"start"_s, u"completion"_s, u"start"_s, u"completion"_s}));
        const QList<test::Event> starts = engine->eventsOf(u"start"_s);
        const QList<test::Event> completions = engine->eventsOf(u"completion"_s);
        for (qsizetype i = 0; i < scans.size(); ++i) {
            QVERIFY2(sound.soundMs(starts.at(i).at, completions.at(i).at) > 100,
                     qPrintable(u"nothing heard of \"%1\""_s.arg(scans.at(i))));
            // Each scan is handed over only once the one before has ended.
            QVERIFY(i == 0 || engine->spoken().at(i).at >= completions.at(i - 1).at);
        }
        QCOMPARE(speech->ttsState(), TtsState::stopped);
        QCOMPARE(speech->waitingScans(), 0);

        const QString log = test::todaysLogText(folder.path());
        QCOMPARE(log.count(u"  play tts: "_s), scans.size());
        for (const QString &text : std::as_const(appended))
            QVERIFY2(log.contains(u"  play tts: "_s + text + u", speed:"_s), qPrintable(text));
        QVERIFY2(sound.finish(), "the sound server kept the recording");
    }
};

QTEST_MAIN(TestReadEachScanSpeech)
#include "test_read_each_scan_speech.moc"
