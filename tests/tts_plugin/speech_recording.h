#pragma once

// What the speech tests watch: the sound that reaches the private null sink of
// run_with_speech_services.py, and the events an engine reports, each with the time it arrived.
#include "scrivio/platform/text_to_speech.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <optional>
#include <tuple>

namespace scrivio::test {

using namespace Qt::StringLiterals;

// The answer of a task, serving the event loop until it arrives; `late` when it does not.
template<class T>
T settle(QCoro::Task<T> &&task, T late, int timeoutMs = 15000)
{
    std::optional<T> result;
    QObject context;
    QCoro::connect(std::move(task), &context, [&result](T value) { result = std::move(value); });
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, timeoutMs))
        return late;
    return std::move(*result);
}

// What the null sink plays, as it plays: parec reads its monitor in 20 ms pieces.
class SoundRecorder {
public:
    // Its clock runs from here (and again from start()): an EventLog may use it without sound.
    SoundRecorder() { m_clock.start(); }

    // True once parec delivers: sound played from then on is recorded.
    bool start()
    {
        m_clock.start();
        QObject::connect(&m_parec, &QProcess::readyReadStandardOutput, [this] { read(); });
        m_parec.start(u"parec"_s,
                      {u"--device=scrivio_null.monitor"_s, u"--format=s16le"_s, u"--rate=16000"_s, u"--channels=1"_s,
                       u"--raw"_s, u"--latency-msec=20"_s});
        return m_parec.waitForStarted(5000) && QTest::qWaitFor([this] { return !m_pieces.isEmpty(); }, 5000);
    }
    // Ends the recording, and returns once the sound server has let go of it and its news has
    // reached this program. The server tells every client of the change; Qt Multimedia's
    // PulseAudio client (Qt 6.4) still busy with that news while the program exits tears its
    // connection down under itself and aborts or crashes, so the test leaves nothing in flight.
    [[nodiscard]] bool finish()
    {
        m_parec.kill();
        m_parec.waitForFinished(3000);
        if (!QTest::qWaitFor([] { return recordingStreams() == 0; }, 5000))
            return false;
        QTest::qWait(300);
        return true;
    }
    qint64 now() const { return m_clock.elapsed(); }
    // Milliseconds of sound (samples clearly above silence) that arrived within [from, to).
    qint64 soundMs(qint64 from, qint64 to) const
    {
        qint64 samples = 0;
        for (const Piece &piece : m_pieces) {
            if (piece.at >= from && piece.at < to)
                samples += piece.loudSamples;
        }
        return samples / 16;
    }
    // When sound was first heard at or after from, or -1.
    qint64 firstSoundAt(qint64 from) const
    {
        for (const Piece &piece : m_pieces) {
            if (piece.at >= from && piece.loudSamples > 0)
                return piece.at;
        }
        return -1;
    }
    // When sound was last heard, or -1.
    qint64 lastSoundAt() const
    {
        for (auto piece = m_pieces.crbegin(); piece != m_pieces.crend(); ++piece) {
            if (piece->loudSamples > 0)
                return piece->at;
        }
        return -1;
    }

private:
    // How many streams the sound server records, or -1 when it cannot be asked.
    static int recordingStreams()
    {
        QProcess pactl;
        pactl.start(u"pactl"_s, {u"list"_s, u"short"_s, u"source-outputs"_s});
        if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0)
            return -1;
        return int(pactl.readAllStandardOutput().count('\n'));
    }

    struct Piece {
        qint64 at;
        int loudSamples;
    };
    void read()
    {
        m_pending += m_parec.readAllStandardOutput();
        const qsizetype usable = m_pending.size() & ~qsizetype(1);
        int loud = 0;
        for (qsizetype i = 0; i < usable; i += 2) {
            const auto sample = qint16(quint8(m_pending.at(i)) | (quint8(m_pending.at(i + 1)) << 8));
            if (sample > 600 || sample < -600)
                ++loud;
        }
        m_pending.remove(0, usable);
        m_pieces.append({m_clock.elapsed(), loud});
    }

    QProcess m_parec;
    QElapsedTimer m_clock;
    QByteArray m_pending;
    QList<Piece> m_pieces;
};

// An engine's event, with the time it arrived on the recorder's clock.
struct Event {
    QString kind; // start, completion, cancel, pause, continue, error, progress
    qint64 at = 0;
    int start = -1;
    int end = -1;
    QString detail; // the word of a progress, the message of an error
};

// The events of the engines attached to it, in the order they arrived.
class EventLog {
public:
    explicit EventLog(const SoundRecorder &clock)
        : m_clock(clock)
    {
    }

    void attach(platform::TextToSpeech &engine)
    {
        const auto record = [this](const QString &kind) {
            return [this, kind] { m_events.append({kind, m_clock.now(), -1, -1, {}}); };
        };
        engine.setStartHandler(record(u"start"_s));
        engine.setCompletionHandler(record(u"completion"_s));
        engine.setCancelHandler(record(u"cancel"_s));
        engine.setPauseHandler(record(u"pause"_s));
        engine.setContinueHandler(record(u"continue"_s));
        engine.setErrorHandler([this](const QString &message) {
            m_events.append({u"error"_s, m_clock.now(), -1, -1, message});
        });
        engine.setProgressHandler([this](const QString &, int start, int end, const QString &word) {
            m_events.append({u"progress"_s, m_clock.now(), start, end, word});
        });
    }

    const QList<Event> &all() const { return m_events; }
    qsizetype size() const { return m_events.size(); }
    const Event &at(qsizetype i) const { return m_events.at(i); }
    const Event &first() const { return m_events.first(); }
    const Event &last() const { return m_events.last(); }
    void clear() { m_events.clear(); }

    // The kinds of the events from `from` on, progress left out.
    QStringList kinds(qsizetype from = 0) const
    {
        QStringList kinds;
        for (qsizetype i = from; i < m_events.size(); ++i) {
            if (m_events.at(i).kind != u"progress"_s)
                kinds.append(m_events.at(i).kind);
        }
        return kinds;
    }
    // The progress events: where each piece spoken is, and the piece.
    QList<std::tuple<int, int, QString>> progress() const
    {
        QList<std::tuple<int, int, QString>> progress;
        for (const Event &event : m_events) {
            if (event.kind == u"progress"_s)
                progress.append({event.start, event.end, event.detail});
        }
        return progress;
    }
    // When the first event of a kind from `from` on arrived, or -1.
    qint64 timeOf(const QString &kind, qsizetype from = 0) const
    {
        for (qsizetype i = from; i < m_events.size(); ++i) {
            if (m_events.at(i).kind == kind)
                return m_events.at(i).at;
        }
        return -1;
    }
    bool waitFor(const QString &kind, int timeoutMs = 15000, qsizetype from = 0) const
    {
        return QTest::qWaitFor([&] { return timeOf(kind, from) >= 0; }, timeoutMs);
    }

private:
    const SoundRecorder &m_clock;
    QList<Event> m_events;
};

} // namespace scrivio::test
