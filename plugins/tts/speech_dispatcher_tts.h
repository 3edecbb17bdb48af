#pragma once

#include "scrivio/platform/text_to_speech.h"
#include "speech_text.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <libspeechd.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

namespace scrivio {

// Speech through speech-dispatcher (libspeechd), the service screen readers use on Linux.
//
// Everything this engine does reaches its own client connection only: it never pauses,
// resumes, stops or reconfigures another program's speech. speech-dispatcher's PAUSE holds a
// client's whole queue, so a pause here cancels our message and keeps the sentence last
// reached: the text goes out as SSML with an index mark before each sentence, and the next
// speak() starts again at the beginning of that sentence.
//
// Another program's message of a higher priority (a screen reader's) cancels ours in the
// server; ours then goes out again from the sentence it had reached, and the server speaks it
// once the other message has been said. Only our own stop or pause ends it.
//
// Every accepted utterance reports start (or continue) first and then exactly one of
// completion, cancel, pause or error; notifications about a message this engine has already
// left behind are dropped. Handlers are called from the event loop of the engine's thread.
//
// speech-dispatcher reports neither a server nor a synthesizer that goes away mid-message: a
// watchdog looks at the connection, and the marks before every word (or every few characters
// of Chinese or Japanese) show that speech goes on; a message that shows nothing for
// `stallTimeout` is given up with an error. Progress reports the piece of text being spoken.
class SpeechDispatcherTts final : public QObject, public platform::TextToSpeech {
    Q_OBJECT
public:
    explicit SpeechDispatcherTts(std::chrono::milliseconds stallTimeout = std::chrono::seconds(15));
    ~SpeechDispatcherTts() override;

    QCoro::Task<QList<platform::TtsVoice>> voices() override;
    QCoro::Task<bool> setLanguage(QString languageId) override;
    QCoro::Task<bool> setVoice(platform::TtsVoice voice) override;
    QCoro::Task<bool> setVolume(double volume) override;
    QCoro::Task<bool> setSpeechRate(double rate) override;
    QCoro::Task<bool> setPitch(double pitch) override;

    QCoro::Task<bool> speak(QString text) override;
    QCoro::Task<int> pause() override;
    QCoro::Task<int> stop() override;

    struct Opened {
        SPDConnection *connection = nullptr;
        QString error;
    };
    struct VoiceScan {
        QList<tts::SpeechdVoice> voices;
        QString error;
    };

public:
    enum class Notice { Begin, End, Cancel, Pause, Resume, IndexMark };

private:
    // What is being said, or what was said up to a pause.
    struct Utterance {
        QString text;
        QList<tts::Sentence> sentences;
        int firstSentence = 0;     // where the message out now begins
        int reachedSentence = -1;  // the sentence of the last index mark reached
        int messageId = -1;        // our message in speech-dispatcher; -1 when none is out
        bool continuing = false;   // reports continue rather than start
        bool announced = false;    // start or continue has been reported
        bool heldByServer = false; // paused by a PAUSE command, ours or another program's
        int interruptions = 0;     // cancelled by the server since our message last began
    };
    enum class Phase { Idle, Speaking, Paused };

    friend struct SpeechdCallbacks;
    void handleNotice(Notice notice, int messageId, const QString &mark);

    QCoro::Task<bool> ensureConnected();
    void adopt(SPDConnection *connection);
    void dropConnection();
    bool connectionLost() const;
    void loseConnection(const QString &message);
    // Runs one SSIP request on our connection; -1 when it failed.
    int call(const std::function<int(SPDConnection *)> &request);

    bool send();
    // After the server cancelled our message: sends the rest again, from the sentence reached.
    bool resumeAfterInterruption();
    void announce();
    void finish();
    void post(std::function<void()> event);
    void postError(const QString &message);

    SPDConnection *m_connection = nullptr;
    int m_clientId = -1;
    int m_watchFd = -1; // the connection's socket, duplicated: shows when the server hangs up
    QString m_connectError;
    std::optional<QFuture<Opened>> m_opening;
    std::optional<QFuture<VoiceScan>> m_scan;

    // Settings of our client, applied again on a new connection.
    QHash<QString, QString> m_voiceModules; // voice name -> its output module
    QString m_module;
    QString m_language;
    QString m_voice;
    bool m_voiceAfterLanguage = false;
    std::optional<int> m_rate, m_pitch, m_volume;

    Phase m_phase = Phase::Idle;
    Utterance m_utterance;
    QTimer m_watchdog;
    QTimer m_stall;
};

} // namespace scrivio
