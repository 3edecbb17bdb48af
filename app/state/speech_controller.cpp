#include "speech_controller.h"

#include "scrivio/service_registry.h"
#include "state/scanned_text_document.h"
#include "state/speech_languages.h"
#include "state/speech_pieces.h"
#include "utils/logger_utils.h"
#include "utils/shared_pre_utils.h"

#include <QPointer>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace scrivio {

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

SpeechController::SpeechController(std::function<QTextDocument *()> document, QObject *parent)
    : QObject(parent)
    , m_document(std::move(document))
{
}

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

void SpeechController::forgetSpokenWord()
{
    m_followingWords = false;
    setSpokenWord(std::nullopt);
}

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
        self->m_followingWords = true;
        self->setSpokenWord(std::nullopt);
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
        if (self->m_ttsState != TtsState::paused && self->speakNextPiece())
            return;
        LoggerUtils::d(u"tts play complete:"_s + ttsStateText(self->m_ttsState));
        self->forgetSpokenWord(); // also while the paused utterance still has to be stopped
        if (self->m_ttsState == TtsState::paused)
            self->_stopAudio();
        else
            self->setState(TtsState::stopped);
    });
    m_ttsEngine->setCancelHandler([self] {
        if (!self)
            return;
        LoggerUtils::d(u"tts play cancel"_s);
        self->setState(TtsState::stopped);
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
    });
    m_ttsEngine->setProgressHandler([self](const QString &, int start, int end, const QString &word) {
        // The engine counts in the piece it was given; the text area in the whole text.
        const int offset = self && self->m_reading ? self->m_reading->pieceOffset : 0;
        LoggerUtils::d(u"play tts progress:%1, %2"_s.arg(start + offset).arg(end + offset));
        if (self && self->m_followingWords)
            self->setSpokenWord(SpokenWord{start + offset, end + offset, word});
    });
}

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
    m_ttsEngine->speak(piece.text);
    return true;
}

void SpeechController::_clickPlayAudio()
{
    LoggerUtils::d(u"=======click play tts:"_s + boolText(m_ttsState == TtsState::playing) + u", isPaused:"_s
                   + boolText(m_ttsState == TtsState::paused) + u", isContinued:"_s
                   + boolText(m_ttsState == TtsState::continued) + u", isStopped:"_s
                   + boolText(m_ttsState == TtsState::stopped) + u", "_s + m_synthesisLanguage.name + u", "_s
                   + boolText(m_textChanged));
    if (m_synthesisLanguage.name == u"N/A"_s)
        return;
    if (isSpeaking())
        _pauseAudio();
    else
        _playAudio();
}

QCoro::Task<> SpeechController::_playAudio()
{
    QTextDocument *document = m_document ? m_document() : nullptr;
    if (!document || scanned_text::textLength(document) == 0 || !m_ttsEngine)
        co_return;
    QPointer<SpeechController> self(this);
    QPointer<QTextDocument> text(document);
    const auto engine = m_ttsEngine;
    const double speed = m_playSpeed;
    co_await engine->setVolume(1.0);
    co_await engine->setSpeechRate(speed);
    co_await engine->setPitch(1.0);
    if (!self || !text)
        co_return;
    TextFingerprint line(u"play tts: "_s);
    line += scanned_text::loggedText(text);
    line += u", speed:"_s + QString::number(speed);
    LoggerUtils::d(line);
    if (m_ttsState == TtsState::paused && m_reading) {
        // The engine goes on with the paused piece.
        co_await engine->speak(m_reading->pieceText);
        co_return;
    }
    Reading reading;
    reading.next = QTextCursor(text);
    reading.end = QTextCursor(text);
    reading.end.movePosition(QTextCursor::End);
    reading.end.setKeepPositionOnInsert(true);
    m_reading = std::move(reading);
    speakNextPiece();
}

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

void SpeechController::setVoices(QList<platform::TtsVoice> voices, const LanguageChoice &language)
{
    m_voices = std::move(voices);
    setSynthesisLanguage(language);
}

void SpeechController::setSynthesisLanguage(const LanguageChoice &language)
{
    m_synthesisLanguage = language;
    if (m_ttsEngine)
        m_ttsEngine->setLanguage(language.id);
    _setTTSVoice();
    emit changed();
}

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
