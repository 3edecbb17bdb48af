// QtTextToSpeechEngine, the speech of the Windows program, speaking for real through Qt's flite
// engine. flite plays through QtMultimedia's PulseAudio output into the null sink of
// run_with_speech_services.py, whose monitor is recorded.
#include "qt_text_to_speech.h"
#include "speech_engine_contract.h"

#include <QTextToSpeech>

using namespace Qt::StringLiterals;
using namespace scrivio::platform;
using namespace scrivio::test;

namespace {

// Texts flite says at every rate and with every voice the tests use. Qt 6.4's flite gives up
// on some texts ("Audio streaming error."), always the same ones at the same rate: see
// engineFailureIsReportedWithTheEnginesMessage. These are not among them.
const auto kSentence = u"A boat sat on a lake."_s; // about 1.6 s at the normal rate
const auto kStory = u"A boat sat on a lake. A cat sat on a mat. A dog sat on a log."_s; // about 4.4 s

constexpr double kNormalRate = 0.5;

} // namespace

class TestQtTtsFlite : public SpeechEngineContract {
    Q_OBJECT

public:
    TestQtTtsFlite()
        : SpeechEngineContract({.story = kStory,
                                .sentence = kSentence,
                                .shortText = kSentence,
                                .rate = kNormalRate,
                                .slowRate = 0.2,
                                .fastRate = 0.8,
                                .slowerBy = 2, // flite stretches the sound: about three times as long
                                .speakingMs = 800,
                                .silenceMarginMs = 300,
                                .lateNoticesMs = 1000})
    {
    }

protected:
    TextToSpeech &tts() override { return *m_tts; }
    void verifySoundOfReplacement(qint64 replaced) override;

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void listsEnglishVoicesAndSpeaksWithTheChosenOne();
    void speaksToCompletion();
    void unknownEngineRefusesToSpeak();
    void engineFailureIsReportedWithTheEnginesMessage();

private:
    // A new engine for each test, and never two at once: flite's voices belong to the process,
    // and an engine that goes frees them under any other (Qt 6.4).
    std::unique_ptr<scrivio::QtTextToSpeechEngine> m_tts;
};

void TestQtTtsFlite::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"), "run through run_with_speech_services.py");
    QVERIFY2(QTextToSpeech::availableEngines().contains(u"flite"_s),
             "Qt's flite engine is missing: install qt6-speech-flite-plugin");
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    m_engine.canPause = QTextToSpeech(u"flite"_s).engineCapabilities().testFlag(QTextToSpeech::Capability::PauseResume);
#else
    m_engine.canPause = true; // Qt 6.4's flite suspends its audio output
#endif
    QVERIFY(m_recorder.start());
}

void TestQtTtsFlite::init()
{
    m_tts = std::make_unique<scrivio::QtTextToSpeechEngine>(u"flite"_s);
    m_events.attach(*m_tts);
    QCOMPARE(settle(m_tts->setVolume(1.0), false), true);
    QCOMPARE(settle(m_tts->setSpeechRate(kNormalRate), false), true);
    m_events.clear();
}

void TestQtTtsFlite::cleanup()
{
    settle(m_tts->stop(), kLate);
    m_tts.reset();
    QTest::qWait(200); // quiet again before the next test
}

void TestQtTtsFlite::cleanupTestCase()
{
    QVERIFY2(m_recorder.finish(), "the sound server still records");
}

void TestQtTtsFlite::listsEnglishVoicesAndSpeaksWithTheChosenOne()
{
    const QList<TtsVoice> voices = settle(m_tts->voices(), QList<TtsVoice>{}, 30000);
    QVERIFY(!voices.isEmpty());
    QStringList names;
    for (const TtsVoice &voice : voices) {
        QVERIFY(!voice.name.isEmpty());
        QCOMPARE(voice.locale, u"en-US"_s); // flite's voices are American English
        names.append(voice.name);
    }
    QVERIFY2(names.contains(u"kal"_s), qPrintable(names.join(u", ")));

    QCOMPARE(settle(m_tts->setLanguage(u"en-US"_s), false), true);
    QCOMPARE(settle(m_tts->setVoice({u"kal"_s, u"en-US"_s}), false), true);
    // Choices the engine cannot follow are refused and change nothing.
    QCOMPARE(settle(m_tts->setLanguage(u"de-DE"_s), true), false);
    QCOMPARE(settle(m_tts->setVoice({u"no such voice"_s, u"en-US"_s}), true), false);
    QCOMPARE(settle(m_tts->setVoice({u"kal"_s, u"de-DE"_s}), true), false);

    const qint64 asked = m_recorder.now();
    QCOMPARE(settle(m_tts->speak(kSentence), false), true);
    QVERIFY(m_events.waitFor(u"completion"_s));
    QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"completion"_s}));
    verifySound(asked, m_events.timeOf(u"completion"_s) + 300, 400);
}

void TestQtTtsFlite::speaksToCompletion()
{
    const qint64 asked = m_recorder.now();
    QCOMPARE(settle(m_tts->speak(kSentence), false), true);
    QVERIFY(m_events.waitFor(u"completion"_s));
    QTest::qWait(500);
    QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"completion"_s}));
    QCOMPARE(m_events.first().kind, u"start"_s);
    QCOMPARE(m_events.last().kind, u"completion"_s);
    // The completion comes when the sound has been played, not when it has been made.
    const qint64 completed = m_events.timeOf(u"completion"_s);
    verifySound(asked, completed, 500);
    QCOMPARE(m_recorder.soundMs(completed + 300, m_recorder.now()), 0);
    // Nothing was played before the start.
    QCOMPARE(m_recorder.soundMs(asked, m_events.timeOf(u"start"_s)), 0);

    QList<Event> words;
    for (const Event &event : m_events.all()) {
        if (event.kind == u"progress"_s)
            words.append(event);
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // Each word as flite says it, where it is in the text, in order.
    QVERIFY(!words.isEmpty());
    int from = 0;
    for (const Event &word : std::as_const(words)) {
        QVERIFY2(word.start >= from, qPrintable(word.detail));
        QCOMPARE(word.detail, kSentence.mid(word.start, word.end - word.start));
        from = word.end;
    }
#else
    // QTextToSpeech names no words before Qt 6.6.
    QCOMPARE(words.size(), 0);
#endif
}

void TestQtTtsFlite::verifySoundOfReplacement(qint64 replaced)
{
    // The completion is the sentence's: the story's end, stopped, does not pass for it.
    QCOMPARE(m_recorder.soundMs(m_events.timeOf(u"completion"_s) + 300, m_recorder.now()), 0);
    // What was played after the replacement is the sentence, not the rest of the story.
    const qint64 heard = m_recorder.soundMs(replaced, m_recorder.now());
    QVERIFY2(heard >= 400 && heard < 1400, qPrintable(u"%1 ms of sound"_s.arg(heard)));
}

void TestQtTtsFlite::unknownEngineRefusesToSpeak()
{
    scrivio::QtTextToSpeechEngine engine(u"no-such-engine"_s);
    m_events.attach(engine);
    QVERIFY(settle(engine.voices(), QList<TtsVoice>{{u"late"_s, {}}}).isEmpty());
    QCOMPARE(settle(engine.setLanguage(u"en-US"_s), true), false);
    // Refused, and said why; there is nothing to pause or to cancel afterwards.
    QCOMPARE(settle(engine.speak(kSentence), true), false);
    QVERIFY(m_events.waitFor(u"error"_s, 2000));
    QCOMPARE(settle(engine.pause(), kLate), 0);
    QCOMPARE(settle(engine.stop(), kLate), 1);
    QTest::qWait(300);
    QCOMPARE(m_events.kinds(), QStringList({u"error"_s}));
    QVERIFY(!m_events.last().detail.isEmpty());
}

void TestQtTtsFlite::engineFailureIsReportedWithTheEnginesMessage()
{
    // Qt 6.4's flite gives up on this text at this rate, every time: the sound server takes none
    // of a piece of the sound at once, and flite reports "Audio streaming error.".
    QCOMPARE(settle(m_tts->setSpeechRate(0.2), false), true);
    QCOMPARE(settle(m_tts->speak(u"Hello there."_s), false), true);
    QVERIFY(QTest::qWaitFor(
        [this] { return m_events.timeOf(u"completion"_s) >= 0 || m_events.timeOf(u"error"_s) >= 0; }, 15000));
    if (m_events.timeOf(u"completion"_s) >= 0)
        QSKIP("this flite speaks the text: there is no failure to report");
    QTest::qWait(500);
    QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"error"_s}));
    QCOMPARE(m_events.last().detail, u"Audio streaming error."_s); // the engine's words for it

    // The engine speaks again after the failure.
    m_events.clear();
    QCOMPARE(settle(m_tts->setSpeechRate(kNormalRate), false), true);
    QCOMPARE(settle(m_tts->speak(kSentence), false), true);
    QVERIFY(m_events.waitFor(u"completion"_s));
    QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"completion"_s}));
}

QTEST_GUILESS_MAIN(TestQtTtsFlite)
#include "test_qt_tts_flite.moc"
