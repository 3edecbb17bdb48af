#pragma once

#include "scrivio/platform/handler_slot.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace scrivio::platform {

// One voice of the engine. locale is a language id such as "en-US" ("zh-Hans", "en" and the
// like where the engine knows no region); name is what the engine calls the voice.
struct TtsVoice {
    QString name;
    QString locale;

    bool operator==(const TtsVoice &) const = default;
};

// A text-to-speech engine. Every event and completion arrives on the thread that owns the
// engine (the UI thread), never from inside the call that caused it. One slot per handler:
// setting a handler replaces the previous one, an empty function clears it. A handler is copied
// before it is called, so a handler may replace or clear handlers, its own included, while it runs.
class TextToSpeech {
public:
    static constexpr const char *kServiceName = "scrivio.text_to_speech";

    using Handler = std::function<void()>;
    using ErrorHandler = std::function<void(const QString &message)>;
    using ProgressHandler = std::function<void(const QString &text, int start, int end, const QString &word)>;

    virtual ~TextToSpeech() = default;

    // An utterance began.
    void setStartHandler(Handler handler) { m_onStart = std::move(handler); }
    // An utterance was spoken to its end.
    void setCompletionHandler(Handler handler) { m_onCompletion = std::move(handler); }
    // An utterance was stopped before its end.
    void setCancelHandler(Handler handler) { m_onCancel = std::move(handler); }
    void setPauseHandler(Handler handler) { m_onPause = std::move(handler); }
    // A paused utterance goes on.
    void setContinueHandler(Handler handler) { m_onContinue = std::move(handler); }
    void setErrorHandler(ErrorHandler handler) { m_onError = std::move(handler); }
    // Where in the text the engine is (start and end are offsets in the spoken text).
    void setProgressHandler(ProgressHandler handler) { m_onProgress = std::move(handler); }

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

protected:
    // The handlers the engine reports to.
    HandlerSlot<Handler> m_onStart, m_onCompletion, m_onCancel, m_onPause, m_onContinue;
    HandlerSlot<ErrorHandler> m_onError;
    HandlerSlot<ProgressHandler> m_onProgress;
};

} // namespace scrivio::platform
