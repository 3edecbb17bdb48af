#pragma once

#include "scrivio/platform/text_to_speech.h"

#include <QObject>
#include <QTextToSpeech>

#include <chrono>

namespace scrivio {

// Speech through QTextToSpeech: SAPI or WinRT on Windows. Events are queued to the engine's
// event loop, so none arrives from inside the call that caused it; every utterance reports start
// (or continue after a pause) before its completion, cancel, pause or error.
//
// New text while the engine speaks is said only once the engine has reported the stop of the old
// utterance (or after `stopNoticeTime` without that notice): an engine that reports its stop late
// (flite, Qt 6.4) and is given the new text before then reports nothing more for it, and the new
// utterance would never end.
class QtTextToSpeechEngine final : public QObject, public platform::TextToSpeech {
    Q_OBJECT
public:
    // An empty engine name is Qt's default engine for the platform.
    explicit QtTextToSpeechEngine(const QString &engine = {},
                                  std::chrono::milliseconds stopNoticeTime = std::chrono::seconds(1));

    QCoro::Task<QList<platform::TtsVoice>> voices() override;
    QCoro::Task<bool> setLanguage(QString languageId) override;
    QCoro::Task<bool> setVoice(platform::TtsVoice voice) override;
    QCoro::Task<bool> setVolume(double volume) override;
    QCoro::Task<bool> setSpeechRate(double rate) override;
    QCoro::Task<bool> setPitch(double pitch) override;

    QCoro::Task<bool> speak(QString text) override;
    QCoro::Task<int> pause() override;
    QCoro::Task<int> stop() override;

private:
    bool sayNow();
    // Says the text of that utterance if it still waits for the stop's notice.
    void sayAwaited(quint64 utterance);
    void handleState(QTextToSpeech::State state);
    bool newError() const;
    void reportError(const QString &message);
    void announce();
    void post(std::function<void()> event);

    QTextToSpeech m_speech;
    std::chrono::milliseconds m_stopNoticeTime;
    QString m_text;              // the text being spoken, as the caller gave it
    bool m_active = false;       // an utterance is out
    bool m_awaitingStop = false; // the utterance waits for the engine to report the previous one's stop
    bool m_spoke = false;        // the engine has reported Speaking for it
    bool m_announced = false;    // start or continue has been reported
    bool m_paused = false;
    bool m_continuing = false;
    bool m_failing = false;  // the engine is in the Error state; its error is not reported yet
    quint64 m_utterance = 0; // counts the utterances, so that a late check knows its own
    // The engine's error as it stood when the utterance went out: SAPI and WinRT (Qt 6.4 to 6.8)
    // keep it and never enter the Error state, so a new one shows only as a change.
    QTextToSpeech::ErrorReason m_errorBefore = QTextToSpeech::ErrorReason::NoError;
    QString m_errorStringBefore;
};

} // namespace scrivio
