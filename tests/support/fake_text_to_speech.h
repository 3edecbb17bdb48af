#pragma once

#include "call_gate.h"
#include "scrivio/platform/text_to_speech.h"

#include <QStringList>

namespace scrivio::test {

// A speech engine the test drives: it records requests, answers as told, and lets the test
// fire the engine's events.
class FakeTextToSpeech : public platform::TextToSpeech {
public:
    QList<platform::TtsVoice> voiceList;
    CallGate voicesGate; // held: voices() answers only when the test opens it
    int pauseAnswer = 1;
    int stopAnswer = 1;

    QStringList requests; // "volume 1", "rate 0.5", "pitch 1", "speak <text>", "pause", "stop", ...
    QList<platform::TtsVoice> voicesSet;

    // The engine's events, as the test fires them.
    void onStart() const { m_onStart(); }
    void onCompletion() const { m_onCompletion(); }
    void onCancel() const { m_onCancel(); }
    void onPause() const { m_onPause(); }
    void onContinue() const { m_onContinue(); }
    void onError(const QString &message) const { m_onError(message); }
    void onProgress(const QString &text, int start, int end, const QString &word) const
    {
        m_onProgress(text, start, end, word);
    }

    QCoro::Task<QList<platform::TtsVoice>> voices() override
    {
        co_await voicesGate.pass();
        co_return voiceList;
    }
    QCoro::Task<bool> setLanguage(QString languageId) override
    {
        requests.append(QStringLiteral("language ") + languageId);
        co_return true;
    }
    QCoro::Task<bool> setVoice(platform::TtsVoice voice) override
    {
        voicesSet.append(voice);
        co_return true;
    }
    QCoro::Task<bool> setVolume(double volume) override { co_return record(QStringLiteral("volume"), volume); }
    QCoro::Task<bool> setSpeechRate(double rate) override { co_return record(QStringLiteral("rate"), rate); }
    QCoro::Task<bool> setPitch(double pitch) override { co_return record(QStringLiteral("pitch"), pitch); }
    QCoro::Task<bool> speak(QString text) override
    {
        requests.append(QStringLiteral("speak ") + text);
        co_return true;
    }
    QCoro::Task<int> pause() override
    {
        requests.append(QStringLiteral("pause"));
        co_return pauseAnswer;
    }
    QCoro::Task<int> stop() override
    {
        requests.append(QStringLiteral("stop"));
        co_return stopAnswer;
    }

private:
    bool record(const QString &what, double value)
    {
        requests.append(what + u' ' + QString::number(value));
        return true;
    }
};

} // namespace scrivio::test
