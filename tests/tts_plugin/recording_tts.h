#pragma once

// A speech engine in front of another: every call goes on to the engine behind it and every
// event of that engine comes back through this one's handlers, while it notes each text handed
// to speak() and each event, with its time on a SoundRecorder's clock. Registered in place of
// the real engine, it shows what the program asked of the engine and what the engine answered.
#include "scrivio/platform/text_to_speech.h"
#include "speech_recording.h"

#include <memory>

namespace scrivio::test {

class RecordingTts final : public platform::TextToSpeech {
public:
    // A text handed to speak(), with the time of the call.
    struct Spoken {
        QString text;
        qint64 at = 0;
    };

    RecordingTts(std::shared_ptr<platform::TextToSpeech> engine, const SoundRecorder &clock)
        : m_engine(std::move(engine))
        , m_clock(clock)
    {
        const auto forward = [this](const QString &kind, platform::HandlerSlot<Handler> &slot) {
            return [this, kind, &slot] {
                m_events.append({kind, m_clock.now(), -1, -1, {}});
                slot();
            };
        };
        m_engine->setStartHandler(forward(u"start"_s, m_onStart));
        m_engine->setCompletionHandler(forward(u"completion"_s, m_onCompletion));
        m_engine->setCancelHandler(forward(u"cancel"_s, m_onCancel));
        m_engine->setPauseHandler(forward(u"pause"_s, m_onPause));
        m_engine->setContinueHandler(forward(u"continue"_s, m_onContinue));
        m_engine->setErrorHandler([this](const QString &message) {
            m_events.append({u"error"_s, m_clock.now(), -1, -1, message});
            m_onError(message);
        });
        m_engine->setProgressHandler([this](const QString &text, int start, int end, const QString &word) {
            m_events.append({u"progress"_s, m_clock.now(), start, end, word});
            m_onProgress(text, start, end, word);
        });
    }
    ~RecordingTts() override
    {
        // The engine behind may outlive this one (another owner): it must not call back here.
        m_engine->setStartHandler({});
        m_engine->setCompletionHandler({});
        m_engine->setCancelHandler({});
        m_engine->setPauseHandler({});
        m_engine->setContinueHandler({});
        m_engine->setErrorHandler({});
        m_engine->setProgressHandler({});
    }
    RecordingTts(const RecordingTts &) = delete;
    RecordingTts &operator=(const RecordingTts &) = delete;

    const QList<Spoken> &spoken() const { return m_spoken; }
    QStringList spokenTexts() const
    {
        QStringList texts;
        for (const Spoken &spoken : m_spoken)
            texts.append(spoken.text);
        return texts;
    }
    // The engine's events in the order they arrived.
    const QList<Event> &events() const { return m_events; }
    // The events of one kind, in order.
    QList<Event> eventsOf(const QString &kind) const
    {
        QList<Event> found;
        for (const Event &event : m_events) {
            if (event.kind == kind)
                found.append(event);
        }
        return found;
    }
    // The kinds of the events, progress left out.
    QStringList kinds() const
    {
        QStringList kinds;
        for (const Event &event : m_events) {
            if (event.kind != u"progress"_s)
                kinds.append(event.kind);
        }
        return kinds;
    }

    QCoro::Task<QList<platform::TtsVoice>> voices() override { return m_engine->voices(); }
    QCoro::Task<bool> setLanguage(QString languageId) override { return m_engine->setLanguage(std::move(languageId)); }
    QCoro::Task<bool> setVoice(platform::TtsVoice voice) override { return m_engine->setVoice(std::move(voice)); }
    QCoro::Task<bool> setVolume(double volume) override { return m_engine->setVolume(volume); }
    QCoro::Task<bool> setSpeechRate(double rate) override { return m_engine->setSpeechRate(rate); }
    QCoro::Task<bool> setPitch(double pitch) override { return m_engine->setPitch(pitch); }
    QCoro::Task<bool> speak(QString text) override
    {
        m_spoken.append({text, m_clock.now()});
        return m_engine->speak(std::move(text));
    }
    QCoro::Task<int> pause() override { return m_engine->pause(); }
    QCoro::Task<int> stop() override { return m_engine->stop(); }

private:
    std::shared_ptr<platform::TextToSpeech> m_engine;
    const SoundRecorder &m_clock;
    QList<Spoken> m_spoken;
    QList<Event> m_events;
};

} // namespace scrivio::test
