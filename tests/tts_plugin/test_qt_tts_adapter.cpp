// QtTextToSpeechEngine against an engine the test drives: the orders in which real engines report
// their states, flite's late notice of a stop among them, replayed exactly and at once.
#include "fake_qt_speech_engine.h"
#include "qt_text_to_speech.h"
#include "speech_recording.h"

#include <QtPlugin>

Q_IMPORT_PLUGIN(FakeQtSpeechPlugin)

using namespace Qt::StringLiterals;
using namespace scrivio::test;
using StopNotice = FakeQtSpeechEngine::StopNotice;

namespace {

const auto kStory = u"A boat sat on a lake. A cat sat on a mat."_s;
const auto kSentence = u"A dog sat on a log."_s;
constexpr auto kStopNoticeTime = std::chrono::milliseconds(50);
constexpr int kLate = -99;

} // namespace

class TestQtTtsAdapter : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newTextWaitsForTheStopOfTheOld_data();
    void newTextWaitsForTheStopOfTheOld();
    void whileTheStopIsAwaited_data();
    void whileTheStopIsAwaited();
    void newTextBeforeTheEngineStartedIsSaidAtOnce();

private:
    FakeQtSpeechEngine &engine() { return *FakeQtSpeechEngine::current(); }
    QStringList said() const;
    // The story spoken, then replaced by the sentence.
    void replaceTheStory();

    std::unique_ptr<scrivio::QtTextToSpeechEngine> m_tts;
    SoundRecorder m_clock; // not started: the events' clock only
    EventLog m_events{m_clock};
};

void TestQtTtsAdapter::init()
{
    FakeQtSpeechEngine::stopNotice = StopNotice::AtOnce;
    m_tts = std::make_unique<scrivio::QtTextToSpeechEngine>(u"scrivio-fake"_s, kStopNoticeTime);
    QVERIFY2(FakeQtSpeechEngine::current(), "the fake engine was not loaded");
    m_events.clear();
    m_events.attach(*m_tts);
}

void TestQtTtsAdapter::cleanup()
{
    m_tts.reset();
}

QStringList TestQtTtsAdapter::said() const
{
    QStringList said;
    for (const QString &call : std::as_const(FakeQtSpeechEngine::current()->calls)) {
        if (call.startsWith(u"say "_s))
            said.append(call.mid(4));
    }
    return said;
}

void TestQtTtsAdapter::replaceTheStory()
{
    QCOMPARE(settle(m_tts->speak(kStory), false), true);
    engine().report(QTextToSpeech::Speaking);
    QVERIFY(m_events.waitFor(u"start"_s, 2000));
    QCOMPARE(settle(m_tts->speak(kSentence), false), true);
}

void TestQtTtsAdapter::newTextWaitsForTheStopOfTheOld_data()
{
    QTest::addColumn<StopNotice>("notice");
    QTest::newRow("the engine reports the stop at once (SAPI)") << StopNotice::AtOnce;
    QTest::newRow("the engine reports the stop later (flite)") << StopNotice::Later;
    QTest::newRow("the engine never reports the stop") << StopNotice::Never;
}

void TestQtTtsAdapter::newTextWaitsForTheStopOfTheOld()
{
    QFETCH(StopNotice, notice);
    FakeQtSpeechEngine::stopNotice = notice;
    replaceTheStory();
    if (notice == StopNotice::AtOnce) {
        QCOMPARE(said(), QStringList({kStory, kSentence}));
    } else {
        // Given now, flite 6.4 takes the sentence into the stopping sound output, plays it, and
        // reports only the stop's Ready: the sentence would never complete.
        QCOMPARE(said(), QStringList({kStory}));
        if (notice == StopNotice::Later) {
            QTest::qWait(5);
            QCOMPARE(said(), QStringList({kStory}));
            engine().report(QTextToSpeech::Ready);
        }
        QVERIFY(QTest::qWaitFor([this] { return said().size() == 2; }, 2000));
        QCOMPARE(said().last(), kSentence);
    }
    QCOMPARE(engine().calls.count(u"stop"_s), 1);

    engine().report(QTextToSpeech::Speaking);
    engine().report(QTextToSpeech::Ready);
    QVERIFY(m_events.waitFor(u"completion"_s, 2000));
    QTest::qWait(2 * kStopNoticeTime.count());
    QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"cancel"_s, u"start"_s, u"completion"_s}));
    QCOMPARE(said().size(), 2);
}

void TestQtTtsAdapter::whileTheStopIsAwaited_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("pauseAnswer");
    // Stopped before it was said, the sentence is never said.
    QTest::newRow("stop") << u"stop"_s << QStringList({kStory})
                          << QStringList({u"start"_s, u"cancel"_s, u"start"_s, u"cancel"_s}) << kLate;
    // The sentence is replaced in turn; the last text is the one said, once.
    QTest::newRow("more text") << u"more text"_s << QStringList({kStory, u"The end."_s})
                               << QStringList(
                                      {u"start"_s, u"cancel"_s, u"start"_s, u"cancel"_s, u"start"_s, u"completion"_s})
                               << kLate;
    // There is nothing of the sentence to pause, and the story's stop is not undone.
    QTest::newRow("pause") << u"pause"_s << QStringList({kStory, kSentence})
                           << QStringList({u"start"_s, u"cancel"_s, u"start"_s, u"completion"_s}) << 0;
}

void TestQtTtsAdapter::whileTheStopIsAwaited()
{
    QFETCH(QString, action);
    QFETCH(QStringList, said);
    QFETCH(QStringList, events);
    QFETCH(int, pauseAnswer);
    FakeQtSpeechEngine::stopNotice = StopNotice::Later;
    replaceTheStory();

    int paused = kLate;
    if (action == u"stop"_s)
        QCOMPARE(settle(m_tts->stop(), kLate), 1);
    else if (action == u"more text"_s)
        QCOMPARE(settle(m_tts->speak(u"The end."_s), false), true);
    else
        paused = settle(m_tts->pause(), kLate);
    QCOMPARE(paused, pauseAnswer);
    QVERIFY(!engine().calls.contains(u"pause"_s));

    engine().report(QTextToSpeech::Ready); // the story's stop, late
    QTest::qWait(2 * kStopNoticeTime.count());
    QCOMPARE(this->said(), said);
    if (said.size() == 2) {
        engine().report(QTextToSpeech::Speaking);
        engine().report(QTextToSpeech::Ready);
        QVERIFY(m_events.waitFor(u"completion"_s, 2000));
    }
    QTest::qWait(2 * kStopNoticeTime.count());
    QCOMPARE(m_events.kinds(), events);
}

void TestQtTtsAdapter::newTextBeforeTheEngineStartedIsSaidAtOnce()
{
    // Nothing is playing yet, so there is no stop to wait for.
    FakeQtSpeechEngine::stopNotice = StopNotice::Never;
    QCOMPARE(settle(m_tts->speak(kStory), false), true);
    QCOMPARE(settle(m_tts->speak(kSentence), false), true);
    QCOMPARE(said(), QStringList({kStory, kSentence}));
    engine().report(QTextToSpeech::Speaking);
    engine().report(QTextToSpeech::Ready);
    QVERIFY(m_events.waitFor(u"completion"_s, 2000));
    QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"cancel"_s, u"start"_s, u"completion"_s}));
}

QTEST_GUILESS_MAIN(TestQtTtsAdapter)
#include "test_qt_tts_adapter.moc"
