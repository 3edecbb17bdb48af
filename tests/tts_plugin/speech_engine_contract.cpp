/*
 * Runs the checks shared by the engine suites: each test speaks through tts(), then compares the
 * events in m_events and the sound in m_recorder with what is expected. Both are timed on the
 * recorder's clock, so a time taken with m_recorder.now() or timeOf() can bound a stretch of
 * sound. The texts, rates and waits come from m_engine, as do the branches for engines that cannot
 * pause or mark no words. The tests compare whole event lists, so the log has to be empty and the
 * engine silent when one begins.
 */
#include "speech_engine_contract.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace scrivio::test {

SpeechEngineContract::SpeechEngineContract(Engine engine)
    : m_engine(std::move(engine))
{
}

// Counts sound by its arrival in [from, to). A failed check marks the test failed but returns only
// from this helper, so the caller runs on.
void SpeechEngineContract::verifySound(qint64 from, qint64 to, qint64 atLeastMs)
{
    const qint64 heard = m_recorder.soundMs(from, to);
    QVERIFY2(
        heard >= atLeastMs,
        qPrintable(u"%1 ms of sound between %2 and %3 ms, expected %4 ms or more"_s.arg(heard).arg(from).arg(to).arg(
            atLeastMs)));
}

void SpeechEngineContract::slowerRateSpeaksLonger()
{
    // The -1 values stay when a step fails, and the checks at the end then reject them.
    struct Heard {
        qint64 soundMs = -1;
        qint64 spokenMs = -1; // from the start to the completion
    };
    const auto sayAt = [this](double rate) {
        if (!settle(tts().setSpeechRate(rate), false))
            return Heard{};
        // waitFor() and timeOf() look from the start of the log, so the previous run's completion
        // would be taken for this one.
        m_events.clear();
        const qint64 asked = m_recorder.now();
        if (!settle(tts().speak(m_engine.sentence), false) || !m_events.waitFor(u"completion"_s, 30000))
            return Heard{};
        const qint64 completed = m_events.timeOf(u"completion"_s);
        return Heard{m_recorder.soundMs(asked, completed + 300), completed - m_events.timeOf(u"start"_s)};
    };
    const Heard slow = sayAt(m_engine.slowRate);
    // Sound of the slow run that arrives late must not be counted in the fast run.
    QTest::qWait(300);
    const Heard fast = sayAt(m_engine.fastRate);
    // Restored before the checks, because a failing one leaves the test at once.
    QVERIFY(settle(tts().setSpeechRate(m_engine.rate), false));
    const QString heard = u"slow: %1 ms of sound in %2 ms, fast: %3 ms of sound in %4 ms"_s.arg(slow.soundMs)
                              .arg(slow.spokenMs)
                              .arg(fast.soundMs)
                              .arg(fast.spokenMs);
    // Checked first, since the ratios mean nothing without a real fast run: with both at -1 and
    // slowerBy 2, -1 > -2 would pass.
    QVERIFY2(fast.soundMs > 200 && fast.spokenMs > 0, qPrintable(heard));
    QVERIFY2(slow.spokenMs > m_engine.slowerBy * fast.spokenMs, qPrintable(heard));
    QVERIFY2(slow.soundMs > m_engine.slowerBy * fast.soundMs, qPrintable(heard)); // the sound is stretched
}

void SpeechEngineContract::pauseSilencesAndSpeakContinues()
{
    const QString &story = m_engine.story;
    // An engine that marks words is paused in the second sentence, to show where it goes on.
    const int secondStart = int(story.indexOf(u". "_s)) + 2;
    // For "A boat sat on a lake. A cat sat on a mat. A dog sat on a log." the second sentence
    // starts at 22 and the third at 42.
    const int thirdStart = int(story.indexOf(u". "_s, secondStart)) + 2;
    QCOMPARE(settle(tts().speak(story), false), true);
    if (m_engine.marksWords) {
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::any_of(m_events.all().cbegin(), m_events.all().cend(), [&](const Event &event) {
                    return event.kind == u"progress"_s && event.start >= secondStart;
                });
            },
            15000));
    } else {
        QVERIFY(m_events.waitFor(u"start"_s));
    }
    QTest::qWait(m_engine.speakingMs);
    if (m_engine.marksWords) {
        // The pause has to fall inside the second sentence, as the resumed speech is expected at
        // secondStart. Had the story already completed, the last event's start would be -1 and
        // fail here.
        QVERIFY2(m_events.last().start >= secondStart && m_events.last().start < thirdStart,
                 qPrintable(m_events.last().detail));
    }
    const qint64 paused = m_recorder.now();
    // Without pausing, the request is answered with 0 and the story plays on to its end, at least
    // another second of sound.
    if (!m_engine.canPause) {
        QCOMPARE(settle(tts().pause(), kLate), 0);
        QVERIFY(m_events.waitFor(u"completion"_s, 20000));
        QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"completion"_s}));
        verifySound(paused, m_events.timeOf(u"completion"_s), 1000);
        return;
    }

    QCOMPARE(settle(tts().pause(), kLate), 1);
    QVERIFY(m_events.waitFor(u"pause"_s, 5000));
    QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"pause"_s}));
    // The story was audible just before the pause, so the silence measured next is the pause's
    // doing.
    verifySound(paused - 600, paused, 200);
    // Quiet from shortly after the pause on.
    QTest::qWait(1000);
    QCOMPARE(m_recorder.soundMs(paused + m_engine.silenceMarginMs, m_recorder.now()), 0);
    QCOMPARE(settle(tts().pause(), kLate), 0); // nothing left to pause

    // Asked to speak while paused, it goes on with the paused story, whatever it is given.
    const qsizetype resumedAt = m_events.size();
    const qint64 resumed = m_recorder.now();
    QCOMPARE(settle(tts().speak(u"Some other text."_s), false), true);
    // Searching and comparing from resumedAt leaves out the events before the pause. A resumed
    // story reports continue, not a second start.
    QVERIFY(m_events.waitFor(u"completion"_s, 20000, resumedAt));
    QTest::qWait(300);
    QCOMPARE(m_events.kinds(resumedAt), QStringList({u"continue"_s, u"completion"_s}));
    // The rest of the story: more sound than the other text has.
    verifySound(resumed, m_recorder.now(), 1200);
    if (m_engine.marksWords) {
        // Again from the start of the paused sentence, to the story's last word.
        const Event &firstProgress = m_events.at(resumedAt + 1);
        QCOMPARE(firstProgress.kind, u"progress"_s);
        QCOMPARE(firstProgress.start, secondStart);
        // The last event is the completion, so the one before it marks the last word, compared
        // with its full stop if it has one.
        QCOMPARE(m_events.at(m_events.size() - 2).detail, story.section(u' ', -1));
    }
}

void SpeechEngineContract::stopCancels_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("speaking") << u"speaking"_s << QStringList({u"start"_s, u"cancel"_s});
    QTest::newRow("paused") << u"paused"_s << QStringList({u"start"_s, u"pause"_s, u"cancel"_s});
    QTest::newRow("idle") << u"idle"_s << QStringList();
}

void SpeechEngineContract::stopCancels()
{
    QFETCH(QString, state);
    QFETCH(QStringList, events);
    if (state != u"idle"_s) {
        QCOMPARE(settle(tts().speak(m_engine.story), false), true);
        QVERIFY(m_events.waitFor(u"start"_s));
        QTest::qWait(m_engine.speakingMs);
    }
    if (state == u"paused"_s) {
        QCOMPARE(settle(tts().pause(), kLate), 1);
        QVERIFY(m_events.waitFor(u"pause"_s, 5000));
    }
    const qint64 stopped = m_recorder.now();
    // The answer is 1 in all three states, even when there is nothing to stop.
    QCOMPARE(settle(tts().stop(), kLate), 1);
    // The engine's late notices of the stopped utterance included: none passes for a completion.
    QTest::qWait(m_engine.lateNoticesMs);
    QCOMPARE(m_events.kinds(), events);
    // lateNoticesMs should exceed silenceMarginMs, or this stretch may be empty: 1000 and 300
    // leave about 700 ms that must be quiet.
    QCOMPARE(m_recorder.soundMs(stopped + m_engine.silenceMarginMs, m_recorder.now()), 0);

    if (state == u"paused"_s) {
        // The stop dropped the paused place: speaking starts anew, from the first word.
        m_events.clear();
        QCOMPARE(settle(tts().speak(m_engine.shortText), false), true);
        QVERIFY(m_events.waitFor(u"completion"_s));
        QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"completion"_s}));
        if (m_engine.marksWords) {
            QCOMPARE(m_events.at(1).kind, u"progress"_s);
            QCOMPARE(m_events.at(1).start, 0);
        }
    }
}

void SpeechEngineContract::newTextReplacesTheUtterance()
{
    QCOMPARE(settle(tts().speak(m_engine.story), false), true);
    QVERIFY(m_events.waitFor(u"start"_s));
    QTest::qWait(m_engine.speakingMs);
    const qint64 replaced = m_recorder.now();
    QCOMPARE(settle(tts().speak(m_engine.shortText), false), true);
    QVERIFY(m_events.waitFor(u"completion"_s, 20000));
    QTest::qWait(m_engine.lateNoticesMs);
    QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"cancel"_s, u"start"_s, u"completion"_s}));
    if (m_engine.marksWords) {
        // Once the story is cancelled, progress is about the new text only.
        const qsizetype cancelled = m_events.kinds().indexOf(u"cancel"_s);
        // Counts the events other than progress passed so far, to match the index from kinds().
        // With start and cancel first, cancelled is 1: the story's words come at seen 1 and are
        // skipped, those after the cancel at 2 or more are kept.
        qsizetype seen = 0;
        QStringList afterCancel;
        for (const Event &event : m_events.all()) {
            if (event.kind == u"progress"_s && seen > cancelled)
                afterCancel.append(event.detail);
            if (event.kind != u"progress"_s)
                ++seen;
        }
        // One mark for each word, split at the spaces, so punctuation stays with its word.
        QCOMPARE(afterCancel, m_engine.shortText.split(u' '));
    }
    // Left to the suite, as the base version checks nothing.
    verifySoundOfReplacement(replaced);
}

} // namespace scrivio::test
