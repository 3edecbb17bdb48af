#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>

namespace scrivio::platform {

// One voice of the engine. locale is a language id such as "en-US" ("zh-Hans", "en" and the
// like where the engine knows no region); name is what the engine calls the voice.
struct TtsVoice {
    QString name;
    QString locale;
};

// A text-to-speech engine. Every event and completion arrives on the thread that owns the
// engine (the UI thread), never from inside the call that caused it. One slot per handler:
// setting a handler replaces the previous one, an empty function clears it.
class TextToSpeech {
public:
    static constexpr const char *kServiceName = "scrivio.text_to_speech";

    using Handler = std::function<void()>;
    using ErrorHandler = std::function<void(const QString &message)>;
    using ProgressHandler = std::function<void(const QString &text, int start, int end, const QString &word)>;

    virtual ~TextToSpeech() = default;

    // An utterance began.
    virtual void setStartHandler(Handler handler) = 0;
    // An utterance was spoken to its end.
    virtual void setCompletionHandler(Handler handler) = 0;
    // An utterance was stopped before its end.
    virtual void setCancelHandler(Handler handler) = 0;
    virtual void setPauseHandler(Handler handler) = 0;
    // A paused utterance goes on.
    virtual void setContinueHandler(Handler handler) = 0;
    virtual void setErrorHandler(ErrorHandler handler) = 0;
    // Where in the text the engine is (start and end are offsets in the spoken text).
    virtual void setProgressHandler(ProgressHandler handler) = 0;

    virtual QCoro::Task<QList<TtsVoice>> voices() = 0;
    virtual QCoro::Task<bool> setLanguage(QString languageId) = 0;
    virtual QCoro::Task<bool> setVoice(TtsVoice voice) = 0;
    // 0.0 to 1.0; 1.0 is full volume.
    virtual QCoro::Task<bool> setVolume(double volume) = 0;
    // 0.0 to 1.0; 0.5 is normal speed.
    virtual QCoro::Task<bool> setSpeechRate(double rate) = 0;
    // 0.5 to 2.0; 1.0 is normal pitch.
    virtual QCoro::Task<bool> setPitch(double pitch) = 0;

    // Speaks text; true when the engine accepted it. While an utterance is paused, the engine
    // goes on with the paused utterance instead (whatever text is passed) and reports the
    // continue event.
    virtual QCoro::Task<bool> speak(QString text) = 0;
    // 1 when an utterance was paused, 0 otherwise.
    virtual QCoro::Task<int> pause() = 0;
    // 1 when speech was stopped (also when nothing was being spoken), 0 otherwise.
    virtual QCoro::Task<int> stop() = 0;
};

} // namespace scrivio::platform
