#pragma once

#include "scrivio/platform/text_to_speech.h"
#include "state/language_choice.h"
#include "state/spoken_text.h"

#include <QObject>
#include <QString>
#include <QTextCursor>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace scrivio {

// The speech state as the engine's events report it.
enum class TtsState { playing, stopped, paused, continued };

QString ttsStateText(TtsState state); // "TtsState.playing", ...

// The word the engine is speaking: start and end are UTF-16 offsets into the text it was given.
struct SpokenWord {
    int start = 0;
    int end = 0;
    QString word;

    bool operator==(const SpokenWord &) const = default;
};

// Reads the scanned text aloud through the platform's text-to-speech engine: keeps the
// speech state in step with the engine's events, chooses the voice of the speech language,
// and plays, pauses, stops and applies the speed. Owned by the home screen.
//
// What is read is a range of the text: all of it (read aloud), from the caret or a selection,
// or a scan. The text goes to the engine a piece at a time (speech_pieces.h), the next as the
// engine completes the one before, so that a long text starts as soon as a short one. To the
// user and in the log a range is one reading: it starts, pauses, goes on and ends once, and the
// spoken words are offsets in the whole text. A reading covers its range as it stood when it
// began: text added at its end meanwhile is not read, and an edit moves the pieces still to come
// with the text around them.
//
// Scans to read as they arrive wait in a short queue behind the reading under way; the
// user's own readings, pause and stop take the place of the queue.
class SpeechController : public QObject {
    Q_OBJECT
public:
    // At most this many scans wait to be read; the oldest waiting ones are skipped beyond it.
    static constexpr int kMaxWaitingScans = 3;
    // How long scans wait for the voice list before they are skipped.
    static constexpr std::chrono::milliseconds kVoiceWait{5000};

    // document gives the scanned text's document (scanned_text_document.h) when it is needed.
    explicit SpeechController(std::function<QTextDocument *()> document, QObject *parent = nullptr,
                              std::chrono::milliseconds voiceWait = kVoiceWait);

    TtsState ttsState() const { return m_ttsState; }
    bool isSpeaking() const { return m_ttsState == TtsState::playing || m_ttsState == TtsState::continued; }
    double playSpeed() const { return m_playSpeed; }
    platform::TextToSpeech *engine() const { return m_ttsEngine.get(); }

    // The speech language; its name is "N/A" when the engine has no voice.
    const LanguageChoice &synthesisLanguage() const { return m_synthesisLanguage; }
    // The engine's voices, sorted by locale.
    const QList<platform::TtsVoice> &voices() const { return m_voices; }

    // The engine's voices and the speech language among them: the engine takes the language
    // and the voice that speaks it, then changed() is emitted once.
    void setVoices(QList<platform::TtsVoice> voices, const LanguageChoice &language);
    // Another speech language, spoken by one of the same voices; as setVoices.
    void setSynthesisLanguage(const LanguageChoice &language);
    // Whether the last update changed the scanned text. Only logged, so it notifies nobody:
    // a rebuild of the home screen would send the scan language to the pen once more.
    void setTextChanged(bool changed) { m_textChanged = changed; }

    // The word being spoken; none before an utterance's first word, once it has ended
    // (stopped, completed or failed), and after an edit of the text.
    const std::optional<SpokenWord> &spokenWord() const { return m_spokenWord; }
    // The user edited the text: the offsets of the utterance no longer match it, so its
    // words are not reported until the next utterance starts.
    void forgetSpokenWord();

    // A scan the pen sent, between two document positions: the one repeatScan() reads.
    void noteScan(int from, int to);
    // The same, and read as soon as what is being read has ended. Nothing is read for a scan
    // of blanks or without a voice (one log line); before the voice list has come it waits
    // for it at most kVoiceWait.
    void readScan(int from, int to);
    // Reads the text between two document positions now, in place of what is being read, and
    // drops the waiting scans: read from the caret, read the selection.
    void readRange(int from, int to);
    // Reads the last scan again, as readRange.
    void repeatScan();
    // Says text at speed, in place of what is being read, to try the speed; the speed in use
    // stays as it is, and the words are not marked (they are not in the text).
    void playSample(const QString &text, double speed);
    // Says the texts one after another, each with a voice of its own language, in place of what
    // is being read: a word, its translation and its definitions. A text in the speech language,
    // or in one no voice speaks, is said with the speech language's voice, which is taken back
    // once the last has been said or the user reads something else. The words are not marked
    // (they are not in the text).
    void sayInLanguages(const QList<SpokenText> &texts);
    // The user's stop: speech ends and no waiting scan follows.
    void stopReading();
    // Drops the scans waiting to be read (the user acted: an edit, Clear).
    void dropWaitingScans();
    int waitingScans() const { return int(m_waiting.size()); }

    void _initTTS();
    void _clickPlayAudio();
    QCoro::Task<> _playAudio();
    QCoro::Task<> _pauseAudio();
    QCoro::Task<> _stopAudio();
    void _setTTSVoice();
    void _setTTSSpeed(double speed);

signals:
    // Every change of the speech state or speed: the home screen rebuilds.
    void changed();
    // The spoken word changed. Apart from changed(): it comes with every word, and the home
    // screen must not rebuild that often.
    void spokenWordChanged();

private:
    // A range of the document; its cursors move with edits, its end keeps its place when text
    // is inserted there (a scan appended after it).
    struct Range {
        QTextCursor from;
        QTextCursor to;
    };
    // What is being read: the piece with the engine and where the reading ends.
    struct Reading {
        QTextCursor from; // where the reading began
        QTextCursor next; // where the next piece starts
        QTextCursor end;
        int pieceOffset = 0;
        QString pieceText;
        bool started = false; // the engine has started its first piece
    };

    std::optional<Range> range(int from, int to) const;
    void setState(TtsState state);
    void setSpokenWord(std::optional<SpokenWord> word);
    // Reads range once the engine has ended what it says (asked to stop it when stopCurrent).
    void read(const Range &range, bool stopCurrent);
    QCoro::Task<> beginReading(int from, int to);
    QCoro::Task<> beginSample(QString text, double speed);
    // Hands the engine the next text of sayInLanguages() with its language's voice.
    QCoro::Task<> sayNextText();
    // The speech language's voice again, after a text in another language.
    void takeBackVoice();
    // Hands the engine the next piece that has something to say; false when none is left.
    bool speakNextPiece();
    // The engine ended its utterance (completed, cancelled or failed): what comes next.
    void utteranceEnded();
    void readNextWaitingScan();
    void skipWaitingScans(const QString &why);

    std::function<QTextDocument *()> m_document;
    std::optional<Reading> m_reading;
    std::function<void()> m_next;                  // what is read once the engine has ended its utterance
    bool m_sampling = false;                       // the engine says a sample of a speed
    std::deque<Range> m_waiting;                   // scans to read, oldest first
    std::deque<SpokenText> m_saying;               // texts of sayInLanguages() still to be said
    std::optional<platform::TtsVoice> m_lentVoice; // another language's voice the engine speaks with
    std::optional<Range> m_lastScan;
    bool m_engineBusy = false;     // handed a text whose end (completion, cancel, error) has not come
    bool m_voicesKnown = false;    // the voice list has come
    QTimer *m_voiceWait = nullptr; // scans waiting for the voice list
    std::shared_ptr<platform::TextToSpeech> m_ttsEngine;
    TtsState m_ttsState = TtsState::stopped;
    double m_playSpeed = 0.5;
    LanguageChoice m_synthesisLanguage{QStringLiteral("en-US"), QString()};
    QList<platform::TtsVoice> m_voices;
    bool m_textChanged = false;
    std::optional<SpokenWord> m_spokenWord;
    // Whether the engine's words are reported: from an utterance's start to its end or to an
    // edit of the text.
    bool m_followingWords = false;
};

} // namespace scrivio
