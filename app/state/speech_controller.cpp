/*
 * Drives a speech engine that says one utterance at a time, and decides what it says next.
 * m_engineBusy is set while the engine is prepared or speaks; a request that comes meanwhile is
 * stored in m_next or m_saying, and the engine's end event leads through utteranceEnded() to the
 * next one, with the waiting scans last. A reading is cut into pieces, and the completion handler
 * hands over the following piece. _initTTS() has to fetch the engine before anything can be said,
 * and setVoices() has to run before queued scans are read.
 */
#include "speech_controller.h"

#include "scrivio/service_registry.h"
#include "state/scanned_text_document.h"
#include "state/speech_languages.h"
#include "state/speech_pieces.h"
#include "utils/logger_utils.h"
#include "utils/shared_pre_utils.h"

#include <QPointer>
#include <QTextDocument>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace scrivio {

// stopped leaves the switch for the last return, which also answers for a value outside the
// enumerators.
QString ttsStateText(TtsState state)
{
    switch (state) {
    case TtsState::playing:
        return u"TtsState.playing"_s;
    case TtsState::paused:
        return u"TtsState.paused"_s;
    case TtsState::continued:
        return u"TtsState.continued"_s;
    case TtsState::stopped:
        break;
    }
    return u"TtsState.stopped"_s;
}

// document is called anew for each range, so the controller keeps no document pointer of its own.
// The timer is only set up here; readScan() starts it.
SpeechController::SpeechController(std::function<QTextDocument *()> document, QObject *parent,
                                   std::chrono::milliseconds voiceWait)
    : QObject(parent)
    , m_document(std::move(document))
    , m_voiceWait(new QTimer(this))
{
    m_voiceWait->setSingleShot(true);
    m_voiceWait->setInterval(voiceWait);
    connect(m_voiceWait, &QTimer::timeout, this, [this] {
        if (!m_voicesKnown)
            skipWaitingScans(u"no voice list yet"_s);
    });
}

// The reading and the spoken word are cleared before changed() goes out, so its listeners already
// see the stopped state whole. A pause keeps m_reading, from which _playAudio() goes on. changed()
// is emitted even when the state is the same as before.
void SpeechController::setState(TtsState state)
{
    m_ttsState = state;
    if (state == TtsState::stopped) {
        m_reading.reset();
        forgetSpokenWord();
    }
    emit changed();
}

void SpeechController::setSpokenWord(std::optional<SpokenWord> word)
{
    if (m_spokenWord == word)
        return;
    m_spokenWord = std::move(word);
    emit spokenWordChanged();
}

// The flag goes first: progress events that still come for this utterance then cannot set a word
// again. The next start event turns it back on.
void SpeechController::forgetSpokenWord()
{
    m_followingWords = false;
    setSpokenWord(std::nullopt);
}

// The stored speed is read even without an engine; if none is stored, the default of m_playSpeed
// stays.
void SpeechController::_initTTS()
{
    m_ttsEngine = ServiceRegistry::instance().get<platform::TextToSpeech>();
    if (const auto speed = SharedPreUtils::getPlaySpeed())
        m_playSpeed = *speed;
    if (!m_ttsEngine)
        return;
    // The engine outlives this controller's handlers only if the screen goes first: every
    // handler checks that the controller is still there.
    QPointer<SpeechController> self(this);
    m_ttsEngine->setStartHandler([self] {
        if (!self)
            return;
        self->m_followingWords = !self->m_sampling; // a sample's words are not in the text
        self->setSpokenWord(std::nullopt);
        // A paused piece handed over again also returns here, since started is still set; its
        // state then comes from the continue event.
        if (self->m_reading && self->m_reading->started)
            return; // the next piece of a reading already under way
        if (self->m_reading)
            self->m_reading->started = true;
        LoggerUtils::d(u"tts play start"_s);
        self->setState(TtsState::playing);
    });
    m_ttsEngine->setCompletionHandler([self] {
        if (!self)
            return;
        // While paused, no further piece may start, or speech would go on despite the pause. With
        // m_next set, the reading under way is given up at this piece's end and the new request
        // takes over. A sample has no reading, so speakNextPiece() returns false and the utterance
        // ends below.
        if (self->m_ttsState != TtsState::paused && !self->m_next && self->speakNextPiece())
            return;
        LoggerUtils::d(u"tts play complete:"_s + ttsStateText(self->m_ttsState));
        self->forgetSpokenWord(); // also while the paused utterance still has to be stopped
        if (self->m_ttsState == TtsState::paused) {
            // The utterance is over whatever the engine says to the stop: it ended.
            self->m_engineBusy = false;
            self->_stopAudio();
            return;
        }
        // The state has to be stopped before utteranceEnded() runs, because readNextWaitingScan()
        // starts nothing in any other state.
        self->setState(TtsState::stopped);
        self->utteranceEnded();
    });
    // This is also how a new request gets its turn: read(), playSample() and sayInLanguages()
    // store what they want and stop the engine, and utteranceEnded() here starts it.
    m_ttsEngine->setCancelHandler([self] {
        if (!self)
            return;
        LoggerUtils::d(u"tts play cancel"_s);
        self->setState(TtsState::stopped);
        self->utteranceEnded();
    });
    m_ttsEngine->setPauseHandler([self] {
        if (!self)
            return;
        LoggerUtils::d(u"tts play paused"_s);
        self->setState(TtsState::paused);
    });
    m_ttsEngine->setContinueHandler([self] {
        if (!self)
            return;
        LoggerUtils::d(u"tts play continued"_s);
        self->setState(TtsState::continued);
    });
    m_ttsEngine->setErrorHandler([self](const QString &message) {
        if (!self)
            return;
        LoggerUtils::d(u"tts play error:"_s + message);
        self->setState(TtsState::stopped);
        // The queue is emptied before utteranceEnded(), which would otherwise send the next scan
        // to the engine that has just failed. A request in m_next or m_saying is still carried
        // out.
        self->skipWaitingScans(u"the speech engine failed"_s);
        self->utteranceEnded();
    });
    // For a piece that starts at text offset 120, a word the engine reports at 5 to 9 becomes 125
    // to 129.
    m_ttsEngine->setProgressHandler([self](const QString &, int start, int end, const QString &word) {
        // The engine counts in the piece it was given; the text area in the whole text.
        const int offset = self && self->m_reading ? self->m_reading->pieceOffset : 0;
        LoggerUtils::d(u"play tts progress:%1, %2"_s.arg(start + offset).arg(end + offset));
        if (self && self->m_followingWords)
            self->setSpokenWord(SpokenWord{start + offset, end + offset, word});
    });
}

// Positions outside the text are pulled into it, and an end before the start gives an empty range.
// With 11 characters, the final separator included, last is 10: (4, -1) gives 4 to 10, and (8, 3)
// gives 8 to 8. The result is empty without a document.
std::optional<SpeechController::Range> SpeechController::range(int from, int to) const
{
    QTextDocument *document = m_document ? m_document() : nullptr;
    if (!document)
        return std::nullopt;
    const int last = document->characterCount() - 1;
    Range range{QTextCursor(document), QTextCursor(document)};
    range.from.setPosition(qBound(0, from, last));
    range.to.setPosition(to < 0 ? last : qBound(range.from.position(), to, last));
    range.to.setKeepPositionOnInsert(true);
    return range;
}

// Starts at once when the engine is free. Otherwise the request waits in m_next, where a later one
// replaces it, and holds cursors so that edits made meanwhile still move the range. Without
// stopCurrent the piece being spoken is finished first.
void SpeechController::read(const Range &range, bool stopCurrent)
{
    m_saying.clear();
    if (!m_engineBusy) {
        beginReading(range.from.position(), range.to.position());
        return;
    }
    // The engine tells the end of what it says first; reading starts from there.
    m_next = [this, from = range.from, to = range.to] { beginReading(from.position(), to.position()); };
    // m_engineBusy is set only where there is an engine, so the pointer needs no test here.
    if (stopCurrent)
        m_ttsEngine->stop();
}

// Sets up the engine, then either speaks the paused piece again or starts a new reading. In the
// paused case from and to serve only the log line, as m_reading already holds the range. The
// object and the document can both go while the engine is awaited, hence the two QPointers.
QCoro::Task<> SpeechController::beginReading(int from, int to)
{
    // Positions, not the range's cursors: a coroutine's parameters are kept to plain values.
    const std::optional<Range> wanted = range(from, to);
    if (!m_ttsEngine || !wanted)
        co_return;
    QPointer<SpeechController> self(this);
    QPointer<QTextDocument> text(wanted->from.document());
    const auto engine = m_ttsEngine;
    const double speed = m_playSpeed;
    m_engineBusy = true; // from here: a reading asked for meanwhile waits for this one
    co_await engine->setVolume(1.0);
    co_await engine->setSpeechRate(speed);
    co_await engine->setPitch(1.0);
    if (!self)
        co_return;
    // The branches below set it again where they hand the engine a text.
    m_engineBusy = false;
    if (!text) {
        // A request stored during the awaits gets its turn even though this one has nothing left
        // to read.
        utteranceEnded();
        co_return;
    }
    TextFingerprint line(u"play tts: "_s);
    line += scanned_text::loggedText(text, wanted->from.position(), wanted->to.position());
    line += u", speed:"_s + QString::number(speed);
    LoggerUtils::d(line);
    if (m_ttsState == TtsState::paused && m_reading) {
        // The engine goes on with the paused piece.
        m_engineBusy = true;
        co_await engine->speak(m_reading->pieceText);
        co_return;
    }
    Reading reading;
    reading.from = wanted->from;
    reading.next = wanted->from;
    reading.end = wanted->to;
    m_reading = std::move(reading);
    // Nothing but blanks was in the range, so no engine event will follow; the end has to be
    // reported from here.
    if (!speakNextPiece()) {
        m_reading.reset();
        utteranceEnded();
    }
}

// Moves next past each piece it looks at, so a call goes on where the last one ended. If pieces
// end at 40, 90 and 100 and the first and last are blank, one call speaks 40 to 90 and the next
// returns false. The loop relies on pieceAt() ending a piece beyond its start.
bool SpeechController::speakNextPiece()
{
    if (!m_reading || !m_ttsEngine)
        return false;
    Reading &reading = *m_reading;
    const QTextDocument *document = reading.next.document();
    speech_pieces::Piece piece;
    do {
        if (reading.next.position() >= reading.end.position())
            return false;
        piece = speech_pieces::pieceAt(document, reading.next.position(), reading.end.position());
        reading.next.setPosition(piece.to);
    } while (piece.isBlank());
    reading.pieceOffset = piece.textOffset;
    reading.pieceText = piece.text;
    // Set before speak(), so that an end event arriving during the call is not overwritten.
    m_engineBusy = true;
    m_ttsEngine->speak(piece.text);
    return true;
}

// Picks what follows, in a fixed order: the remaining texts of sayInLanguages() unless a request
// waits, then that request, then the oldest waiting scan. The lent voice is given back before the
// last two, so that they are read with the speech language's voice.
void SpeechController::utteranceEnded()
{
    m_engineBusy = false;
    if (m_sampling) {
        m_sampling = false;
        m_ttsEngine->setSpeechRate(m_playSpeed); // the sample's speed was only tried
    }
    if (!m_next && !m_saying.empty()) {
        sayNextText();
        return;
    }
    m_saying.clear();
    takeBackVoice();
    if (m_next) {
        // m_next is emptied before the call, so a request stored while it runs is not lost.
        std::exchange(m_next, nullptr)();
        return;
    }
    readNextWaitingScan();
}

// Kept as cursors, so repeatScan() finds the scan where later edits have moved it. Without a
// document the earlier scan is forgotten.
void SpeechController::noteScan(int from, int to)
{
    m_lastScan = range(from, to);
}

// The scan is noted first, so repeatScan() knows it even if it is skipped here. If speech is under
// way or paused, the scan stays queued and utteranceEnded() comes back to it.
void SpeechController::readScan(int from, int to)
{
    noteScan(from, to);
    if (!m_lastScan)
        return;
    const QTextDocument *document = m_lastScan->from.document();
    if (scanned_text::text(document, m_lastScan->from.position(), m_lastScan->to.position()).trimmed().isEmpty()) {
        LoggerUtils::d(u"read scan skipped: nothing to say"_s);
        return;
    }
    // Judged only once the list is there; until then the scan is queued and setVoices() decides.
    if (m_voicesKnown && m_synthesisLanguage.name == u"N/A"_s) {
        LoggerUtils::d(u"read scan skipped: no voice"_s);
        return;
    }
    m_waiting.push_back(*m_lastScan);
    // The new scan is already in the queue: a fourth one makes 4, and the oldest is dropped to
    // leave 3.
    if (int(m_waiting.size()) > kMaxWaitingScans) {
        m_waiting.pop_front();
        LoggerUtils::d(u"read scan skipped: %1 scans wait"_s.arg(kMaxWaitingScans));
    }
    if (!m_voicesKnown) {
        // A running timer is not restarted, so the wait counts from the first scan: with 5
        // seconds, scans at 0 and 3 seconds are both skipped at 5.
        if (!m_voiceWait->isActive())
            m_voiceWait->start();
        return;
    }
    if (!m_engineBusy && !m_next && m_ttsState == TtsState::stopped)
        readNextWaitingScan();
}

void SpeechController::readNextWaitingScan()
{
    if (m_waiting.empty() || !m_voicesKnown || m_engineBusy || m_ttsState != TtsState::stopped)
        return;
    // Both positions are read before pop_front(), which destroys the range they come from.
    const int from = m_waiting.front().from.position();
    const int to = m_waiting.front().to.position();
    m_waiting.pop_front();
    beginReading(from, to);
}

// Writes one log line for the whole queue and none when it is empty; dropWaitingScans() clears it
// silently.
void SpeechController::skipWaitingScans(const QString &why)
{
    if (m_waiting.empty())
        return;
    LoggerUtils::d(u"read scans skipped: %1, %2"_s.arg(m_waiting.size()).arg(why));
    m_waiting.clear();
}

void SpeechController::dropWaitingScans()
{
    m_waiting.clear();
}

// The queue is dropped even when there is no voice to read the range with.
void SpeechController::readRange(int from, int to)
{
    dropWaitingScans();
    if (m_synthesisLanguage.name == u"N/A"_s)
        return;
    if (const auto wanted = range(from, to))
        read(*wanted, true);
}

// As read() with stopCurrent, but m_next holds copies of the text and speed, since a sample has no
// place in the document.
void SpeechController::playSample(const QString &text, double speed)
{
    dropWaitingScans();
    m_saying.clear();
    if (!m_ttsEngine || m_synthesisLanguage.name == u"N/A"_s)
        return;
    if (!m_engineBusy) {
        beginSample(text, speed);
        return;
    }
    m_next = [this, text, speed] { beginSample(text, speed); };
    m_ttsEngine->stop();
}

// text is taken by value: the coroutine can still be suspended after the callable in m_next that
// started it is gone.
QCoro::Task<> SpeechController::beginSample(QString text, double speed)
{
    QPointer<SpeechController> self(this);
    const auto engine = m_ttsEngine;
    m_engineBusy = true;
    co_await engine->setSpeechRate(speed);
    if (!self)
        co_return;
    // Set before speak(), because the start handler reads it to decide whether words are followed.
    // It also makes utteranceEnded() restore the speed in use.
    m_sampling = true;
    LoggerUtils::d(u"play tts: "_s + text + u", speed:"_s + QString::number(speed));
    co_await engine->speak(text);
}

// Blank texts are left out; if none remains, speech under way is still stopped and nothing follows
// it.
void SpeechController::sayInLanguages(const QList<SpokenText> &texts)
{
    dropWaitingScans();
    if (!m_ttsEngine || m_synthesisLanguage.name == u"N/A"_s)
        return;
    m_saying.clear();
    for (const SpokenText &text : texts) {
        if (!text.text.trimmed().isEmpty())
            m_saying.push_back(text);
    }
    // A stored request would be preferred by utteranceEnded(), which would then throw these texts
    // away.
    m_next = nullptr;
    if (!m_engineBusy) {
        sayNextText();
        return;
    }
    m_ttsEngine->stop(); // its end says the first text
}

// Sets language and voice only when they differ from those lent already. With English as the
// speech language and texts in English, French and French, the first leaves the voice alone, the
// second borrows a French one and the third keeps it; utteranceEnded() then gives it back.
QCoro::Task<> SpeechController::sayNextText()
{
    if (m_saying.empty() || !m_ttsEngine)
        co_return;
    const SpokenText said = m_saying.front();
    m_saying.pop_front();
    QPointer<SpeechController> self(this);
    const auto engine = m_ttsEngine;
    m_engineBusy = true;
    const bool speechLanguage = languageOfId(said.languageId) == languageOfId(m_synthesisLanguage.id);
    const std::optional<platform::TtsVoice> voice =
        speechLanguage ? std::nullopt : voiceForLanguage(m_voices, said.languageId);
    if (!voice) {
        if (!speechLanguage)
            LoggerUtils::d(u"tts no voice for "_s + said.languageId + u": the speech language's voice says it"_s);
        takeBackVoice();
    } else if (voice != m_lentVoice) {
        m_lentVoice = voice;
        LoggerUtils::d(u"tts voice for "_s + said.languageId + u": "_s + voice->name);
        co_await engine->setLanguage(languageIdOfVoiceLocale(voice->locale));
        co_await engine->setVoice(*voice);
    }
    co_await engine->setSpeechRate(m_playSpeed);
    if (!self)
        co_return;
    m_sampling = true; // its words are not in the text
    LoggerUtils::d(u"play tts: "_s + said.text + u", speed:"_s + QString::number(m_playSpeed));
    co_await engine->speak(said.text);
}

// Does nothing when no voice is lent, so it can be called after every utterance.
void SpeechController::takeBackVoice()
{
    if (!std::exchange(m_lentVoice, std::nullopt) || !m_ttsEngine)
        return;
    m_ttsEngine->setLanguage(m_synthesisLanguage.id);
    _setTTSVoice();
}

// If the scan's text has been deleted, its two cursors have met and it counts as no scan.
void SpeechController::repeatScan()
{
    if (!m_lastScan || m_lastScan->from.position() >= m_lastScan->to.position()) {
        LoggerUtils::d(u"repeat scan: no scan"_s);
        return;
    }
    readRange(m_lastScan->from.position(), m_lastScan->to.position());
}

// Everything that could follow is cleared before the stop, because the end event runs
// utteranceEnded(). m_engineBusy is tested too: a text handed over may not have started yet, with
// the state still stopped.
void SpeechController::stopReading()
{
    dropWaitingScans();
    m_saying.clear();
    m_next = nullptr;
    if (m_ttsState != TtsState::stopped || m_engineBusy)
        _stopAudio();
}

void SpeechController::_clickPlayAudio()
{
    LoggerUtils::d(u"=======click play tts:"_s + boolText(m_ttsState == TtsState::playing) + u", isPaused:"_s
                   + boolText(m_ttsState == TtsState::paused) + u", isContinued:"_s
                   + boolText(m_ttsState == TtsState::continued) + u", isStopped:"_s
                   + boolText(m_ttsState == TtsState::stopped) + u", "_s + m_synthesisLanguage.name + u", "_s
                   + boolText(m_textChanged));
    dropWaitingScans();
    if (m_synthesisLanguage.name == u"N/A"_s)
        return;
    if (isSpeaking())
        _pauseAudio();
    else
        _playAudio();
}

// A paused reading goes straight to beginReading(): the engine still counts as busy during a
// pause, so read() would only store the request.
QCoro::Task<> SpeechController::_playAudio()
{
    QTextDocument *document = m_document ? m_document() : nullptr;
    if (!document || scanned_text::textLength(document) == 0 || !m_ttsEngine)
        co_return;
    if (m_ttsState == TtsState::paused && m_reading) {
        // Goes on with the paused piece.
        const int from = m_reading->from.position();
        const int to = m_reading->end.position();
        co_await beginReading(from, to);
        co_return;
    }
    if (const auto whole = range(0, -1))
        read(*whole, false);
}
// An answer of 1 sets the state without waiting for the pause event; if both come, changed() is
// emitted twice.
QCoro::Task<> SpeechController::_pauseAudio()
{
    LoggerUtils::d(u"pause tts"_s);
    if (!m_ttsEngine)
        co_return;
    QPointer<SpeechController> self(this);
    const auto engine = m_ttsEngine;
    const int answer = co_await engine->pause();
    if (self && answer == 1)
        self->setState(TtsState::paused);
}

// Only the state is set here. m_engineBusy and the choice of what follows are left to the engine's
// end event.
QCoro::Task<> SpeechController::_stopAudio()
{
    LoggerUtils::d(u"stop tts"_s);
    if (!m_ttsEngine)
        co_return;
    QPointer<SpeechController> self(this);
    const auto engine = m_ttsEngine;
    const int answer = co_await engine->stop();
    if (self && answer == 1)
        self->setState(TtsState::stopped);
}

// The list is stored first because choosing the voice searches it, and m_voicesKnown is set before
// readNextWaitingScan(), which returns without it.
void SpeechController::setVoices(QList<platform::TtsVoice> voices, const LanguageChoice &language)
{
    m_voices = std::move(voices);
    setSynthesisLanguage(language);
    m_voicesKnown = true;
    m_voiceWait->stop();
    if (m_synthesisLanguage.name == u"N/A"_s)
        skipWaitingScans(u"no voice"_s);
    else
        readNextWaitingScan();
}

void SpeechController::setSynthesisLanguage(const LanguageChoice &language)
{
    m_synthesisLanguage = language;
    // The engine gets a new language and voice below, so there is no lent voice left to take back.
    m_lentVoice.reset();
    if (m_ttsEngine)
        m_ttsEngine->setLanguage(language.id);
    _setTTSVoice();
    emit changed();
}

// Takes the first voice that matches in both name and locale; if none does, the engine's voice is
// not touched.
void SpeechController::_setTTSVoice()
{
    if (!m_ttsEngine)
        return;
    for (const platform::TtsVoice &voice : std::as_const(m_voices)) {
        if (m_synthesisLanguage.name.contains(cleanVoiceName(voice.name))
            && m_synthesisLanguage.id == languageIdOfVoiceLocale(voice.locale)) {
            LoggerUtils::d(u"tts set voice:{locale: "_s + voice.locale + u", name: "_s + voice.name + u"}"_s);
            m_ttsEngine->setVoice(voice);
            return;
        }
    }
}

// Speech under way is stopped, not continued at the new speed. Later readings take the speed from
// m_playSpeed, and the stored setting brings it back at the next _initTTS().
void SpeechController::_setTTSSpeed(double speed)
{
    LoggerUtils::d(u"tts isPaused:"_s + boolText(m_ttsState == TtsState::paused) + u", isPlaying:"_s
                   + boolText(m_ttsState == TtsState::playing) + u", isContinued:"_s
                   + boolText(m_ttsState == TtsState::continued));
    if (m_ttsState != TtsState::stopped)
        _stopAudio();
    SharedPreUtils::setPlaySpeed(speed);
    if (m_ttsEngine)
        m_ttsEngine->setSpeechRate(speed);
    LoggerUtils::d(u"tts set play speed:"_s + QString::number(speed));
    m_playSpeed = speed;
    emit changed();
}

} // namespace scrivio
