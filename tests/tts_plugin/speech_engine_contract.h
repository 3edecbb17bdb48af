#pragma once

// What every text-to-speech engine of the program does, checked against a real engine playing
// into the private null sink of run_with_speech_services.py. A suite of one engine derives from
// SpeechEngineContract, says how the engine is to be driven and adds the engine's own tests.
#include "scrivio/platform/text_to_speech.h"
#include "speech_recording.h"

#include <QObject>

namespace scrivio::test {

class SpeechEngineContract : public QObject {
    Q_OBJECT

protected:
    static constexpr int kLate = -99; // an answer no engine gives

    // Texts the engine says well, and how long its sound and notices take.
    struct Engine {
        QString story;     // a few sentences, seconds long
        QString sentence;  // one sentence of a second or two
        QString shortText; // said after a stop, and in place of the story
        double rate = 0.5; // the rate the tests speak at
        double slowRate = 0.2;
        double fastRate = 0.8;
        double slowerBy = 2;       // how many times longer the sentence takes at slowRate than at fastRate, at least
        int speakingMs = 600;      // how long the story plays before it is paused, stopped or replaced
        int silenceMarginMs = 300; // sound may still arrive this long after a pause or stop
        int lateNoticesMs = 1000;  // by then the engine's notices of a stopped utterance have arrived
        bool marksWords = false;   // its progress marks are the words of the text, as they come
        bool canPause = true;
    };

    explicit SpeechEngineContract(Engine engine);

    virtual platform::TextToSpeech &tts() = 0;
    // Checks what the engine played after the sentence replaced the story at `replaced`.
    virtual void verifySoundOfReplacement(qint64 replaced) { Q_UNUSED(replaced); }

    void verifySound(qint64 from, qint64 to, qint64 atLeastMs);

    Engine m_engine;
    SoundRecorder m_recorder;
    EventLog m_events{m_recorder};

private slots:
    void slowerRateSpeaksLonger();
    void pauseSilencesAndSpeakContinues();
    void stopCancels_data();
    void stopCancels();
    void newTextReplacesTheUtterance();
};

} // namespace scrivio::test
