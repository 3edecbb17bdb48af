// QtTextToSpeechEngine, the speech of the Windows program, speaking for real through Qt's flite
// engine. flite plays through QtMultimedia's PulseAudio output into the null sink of
// run_with_speech_services.py, whose monitor is recorded.
#include "qt_text_to_speech.h"
#include "speech_recording.h"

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

constexpr int kLate = -99; // an answer no engine gives
constexpr double kNormalRate = 0.5;

} // namespace

class TestQtTtsFlite : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void listsEnglishVoicesAndSpeaksWithTheChosenOne();
    void speaksToCompletion();
    void slowerRateSpeaksLonger();
    void pauseSilencesAndSpeakContinues();
    void stopCancels_data();
    void stopCancels();
    void newTextReplacesTheUtterance();
    void unknownEngineRefusesToSpeak();
    void engineFailureIsReportedWithTheEnginesMessage();

private:
    void verifySound(qint64 from, qint64 to, qint64 atLeastMs);

    // A new engine for each test, and never two at once: flite's voices belong to the process,
    // and an engine that goes frees them under any other (Qt 6.4).
    std::unique_ptr<scrivio::QtTextToSpeechEngine> m_tts;
    bool m_canPause = false;
    SoundRecorder m_recorder;
    EventLog m_events{m_recorder};
};

void TestQtTtsFlite::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"), "run through run_with_speech_services.py");
    QVERIFY2(QTextToSpeech::availableEngines().contains(u"flite"_s),
             "Qt's flite engine is missing: install qt6-speech-flite-plugin");
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    m_canPause = QTextToSpeech(u"flite"_s).engineCapabilities().testFlag(QTextToSpeech::Capability::PauseResume);
#else
    m_canPause = true; // Qt 6.4's flite suspends its audio output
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

void TestQtTtsFlite::verifySound(qint64 from, qint64 to, qint64 atLeastMs)
{
    const qint64 heard = m_recorder.soundMs(from, to);
    QVERIFY2(
        heard >= atLeastMs,
        qPrintable(u"%1 ms of sound between %2 and %3 ms, expected %4 ms or more"_s.arg(heard).arg(from).arg(to).arg(
            atLeastMs)));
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

void TestQtTtsFlite::slowerRateSpeaksLonger()
{
    struct Heard {
        qint64 soundMs = -1;
        qint64 spokenMs = -1; // from the start to the completion
    };
    const auto sayAt = [this](double rate) {
        if (!settle(m_tts->setSpeechRate(rate), false))
            return Heard{};
        m_events.clear();
        const qint64 asked = m_recorder.now();
        if (!settle(m_tts->speak(kSentence), false) || !m_events.waitFor(u"completion"_s, 30000))
            return Heard{};
        const qint64 completed = m_events.timeOf(u"completion"_s);
        return Heard{m_recorder.soundMs(asked, completed + 300), completed - m_events.timeOf(u"start"_s)};
    };
    const Heard slow = sayAt(0.2);
    QTest::qWait(300);
    const Heard fast = sayAt(0.8);
    const QString heard = u"slow: %1 ms of sound in %2 ms, fast: %3 ms of sound in %4 ms"_s.arg(slow.soundMs)
                              .arg(slow.spokenMs)
                              .arg(fast.soundMs)
                              .arg(fast.spokenMs);
    QVERIFY2(fast.soundMs > 200 && fast.spokenMs > 0, qPrintable(heard));
    // flite stretches the sound: about three times as long at 0.2 as at 0.8.
    QVERIFY2(slow.soundMs > 2 * fast.soundMs && slow.spokenMs > 2 * fast.spokenMs, qPrintable(heard));
}

void TestQtTtsFlite::pauseSilencesAndSpeakContinues()
{
    QCOMPARE(settle(m_tts->speak(kStory), false), true);
    QVERIFY(m_events.waitFor(u"start"_s));
    QTest::qWait(800);
    const qint64 paused = m_recorder.now();
    if (!m_canPause) {
        QCOMPARE(settle(m_tts->pause(), kLate), 0);
        QVERIFY(m_events.waitFor(u"completion"_s, 20000));
        QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"completion"_s}));
        verifySound(paused, m_events.timeOf(u"completion"_s), 1000);
        return;
    }

    QCOMPARE(settle(m_tts->pause(), kLate), 1);
    QVERIFY(m_events.waitFor(u"pause"_s, 5000));
    QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"pause"_s}));
    verifySound(paused - 600, paused, 200);
    QTest::qWait(1000);
    QCOMPARE(m_recorder.soundMs(paused + 300, m_recorder.now()), 0);
    QCOMPARE(settle(m_tts->pause(), kLate), 0); // nothing left to pause

    // Asked to speak while paused, it goes on with the paused story, whatever it is given.
    const qsizetype resumedAt = m_events.size();
    const qint64 resumed = m_recorder.now();
    QCOMPARE(settle(m_tts->speak(u"Some other text."_s), false), true);
    QVERIFY(m_events.waitFor(u"completion"_s, 20000, resumedAt));
    QTest::qWait(300);
    QCOMPARE(m_events.kinds(resumedAt), QStringList({u"continue"_s, u"completion"_s}));
    // The rest of the story: more sound than the other text has.
    verifySound(resumed, m_recorder.now(), 1200);
}

void TestQtTtsFlite::stopCancels_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("speaking") << u"speaking"_s << QStringList({u"start"_s, u"cancel"_s});
    QTest::newRow("paused") << u"paused"_s << QStringList({u"start"_s, u"pause"_s, u"cancel"_s});
    QTest::newRow("idle") << u"idle"_s << QStringList();
}

void TestQtTtsFlite::stopCancels()
{
    QFETCH(QString, state);
    QFETCH(QStringList, events);
    if (state != u"idle"_s) {
        QCOMPARE(settle(m_tts->speak(kStory), false), true);
        QVERIFY(m_events.waitFor(u"start"_s));
        QTest::qWait(600);
    }
    if (state == u"paused"_s) {
        QCOMPARE(settle(m_tts->pause(), kLate), 1);
        QVERIFY(m_events.waitFor(u"pause"_s, 5000));
    }
    const qint64 stopped = m_recorder.now();
    QCOMPARE(settle(m_tts->stop(), kLate), 1);
    // The engine's own notice of the stop included: it must not pass for a completion.
    QTest::qWait(1000);
    QCOMPARE(m_events.kinds(), events);
    QCOMPARE(m_recorder.soundMs(stopped + 300, m_recorder.now()), 0);

    if (state == u"paused"_s) {
        // The stop dropped the paused story: speaking starts anew.
        m_events.clear();
        QCOMPARE(settle(m_tts->speak(kSentence), false), true);
        QVERIFY(m_events.waitFor(u"completion"_s));
        QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"completion"_s}));
    }
}

void TestQtTtsFlite::newTextReplacesTheUtterance()
{
    QCOMPARE(settle(m_tts->speak(kStory), false), true);
    QVERIFY(m_events.waitFor(u"start"_s));
    QTest::qWait(600);
    const qint64 replaced = m_recorder.now();
    QCOMPARE(settle(m_tts->speak(kSentence), false), true);
    QVERIFY(m_events.waitFor(u"completion"_s, 20000));
    QTest::qWait(1000);
    QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"cancel"_s, u"start"_s, u"completion"_s}));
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
