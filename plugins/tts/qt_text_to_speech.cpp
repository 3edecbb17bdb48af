#include "qt_text_to_speech.h"

#include "speech_text.h"

#include <QTimer>
#include <QVoice>

#include <cmath>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

// How long an engine that entered the Error state gets to name its error.
constexpr auto kErrorNamingTime = std::chrono::milliseconds(250);

QString describeError(QTextToSpeech::ErrorReason reason, const QString &message)
{
    if (!message.isEmpty())
        return message;
    switch (reason) {
    case QTextToSpeech::ErrorReason::Initialization:
        return u"the speech engine could not start"_s;
    case QTextToSpeech::ErrorReason::Configuration:
        return u"the speech engine is not set up for this"_s;
    case QTextToSpeech::ErrorReason::Input:
        return u"the speech engine could not read the text"_s;
    case QTextToSpeech::ErrorReason::Playback:
        return u"the speech engine could not play the sound"_s;
    case QTextToSpeech::ErrorReason::NoError:
        break;
    }
    return u"the speech engine failed"_s;
}

} // namespace

QtTextToSpeechEngine::QtTextToSpeechEngine(const QString &engine, std::chrono::milliseconds stopNoticeTime)
    : m_speech(engine)
    , m_stopNoticeTime(stopNoticeTime)
{
    connect(&m_speech, &QTextToSpeech::stateChanged, this, &QtTextToSpeechEngine::handleState);
    // While the new text waits for the stop, what the engine reports is the old utterance's.
    connect(&m_speech, &QTextToSpeech::errorOccurred, this,
            [this](QTextToSpeech::ErrorReason reason, const QString &message) {
                if (m_active && !m_awaitingStop)
                    reportError(describeError(reason, message));
            });
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    connect(&m_speech, &QTextToSpeech::sayingWord, this,
            [this](const QString &, qsizetype, qsizetype start, qsizetype length) {
                if (!m_active || m_awaitingStop)
                    return;
                const bool escaped = m_speech.engine() == u"sapi"_s;
                const int from = escaped ? tts::offsetBeforeSapiEscape(m_text, int(start)) : int(start);
                const int to = escaped ? tts::offsetBeforeSapiEscape(m_text, int(start + length)) : int(start + length);
                const QString text = m_text;
                const int begin = std::clamp(from, 0, int(text.size()));
                const int end = std::clamp(to, begin, int(text.size()));
                post([this, text, begin, end] { m_onProgress(text, begin, end, text.mid(begin, end - begin)); });
            });
#endif
}

QCoro::Task<QList<platform::TtsVoice>> QtTextToSpeechEngine::voices()
{
    // availableVoices() lists the current locale's voices only: visit every locale, then go back.
    const QLocale locale = m_speech.locale();
    const QVoice voice = m_speech.voice();
    QList<platform::TtsVoice> voices;
    for (const QLocale &each : m_speech.availableLocales()) {
        m_speech.setLocale(each);
        for (const QVoice &candidate : m_speech.availableVoices())
            voices.append({candidate.name(), tts::languageIdFromLocale(candidate.locale())});
    }
    m_speech.setLocale(locale);
    m_speech.setVoice(voice);
    co_return voices;
}

QCoro::Task<bool> QtTextToSpeechEngine::setLanguage(QString languageId)
{
    for (const QLocale &locale : m_speech.availableLocales()) {
        if (tts::languageIdFromLocale(locale) == languageId) {
            m_speech.setLocale(locale);
            co_return true;
        }
    }
    co_return false;
}

QCoro::Task<bool> QtTextToSpeechEngine::setVoice(platform::TtsVoice voice)
{
    const QLocale current = m_speech.locale();
    for (const QLocale &locale : m_speech.availableLocales()) {
        if (!voice.locale.isEmpty() && tts::languageIdFromLocale(locale) != voice.locale)
            continue;
        m_speech.setLocale(locale);
        for (const QVoice &candidate : m_speech.availableVoices()) {
            if (candidate.name() == voice.name) {
                m_speech.setVoice(candidate);
                co_return true;
            }
        }
    }
    m_speech.setLocale(current);
    co_return false;
}

QCoro::Task<bool> QtTextToSpeechEngine::setVolume(double volume)
{
    if (!std::isfinite(volume))
        co_return false;
    m_speech.setVolume(std::clamp(volume, 0.0, 1.0));
    co_return true;
}

QCoro::Task<bool> QtTextToSpeechEngine::setSpeechRate(double rate)
{
    if (!std::isfinite(rate))
        co_return false;
    // Qt's rate runs from -1 to 1 with 0 normal.
    m_speech.setRate(std::clamp((rate - 0.5) * 2.0, -1.0, 1.0));
    co_return true;
}

QCoro::Task<bool> QtTextToSpeechEngine::setPitch(double pitch)
{
    if (!std::isfinite(pitch))
        co_return false;
    // Qt's pitch runs from -1 to 1 with 0 normal: 0.5 -> -1, 1.0 -> 0, 2.0 -> 1.
    m_speech.setPitch(std::clamp(pitch >= 1.0 ? pitch - 1.0 : (pitch - 1.0) * 2.0, -1.0, 1.0));
    co_return true;
}

QCoro::Task<bool> QtTextToSpeechEngine::speak(QString text)
{
    if (m_paused) {
        m_continuing = true;
        m_announced = false;
        m_speech.resume();
        co_return true;
    }
    if (text.trimmed().isEmpty())
        co_return false;
    if (m_active) {
        m_active = false;
        m_speech.stop();
        // An engine that took the stop at once is Ready already; one still busy with the old
        // utterance has the stop's notice to come, and the new text waits for it.
        const QTextToSpeech::State state = m_speech.state();
        m_awaitingStop = m_awaitingStop || (state != QTextToSpeech::Ready && state != QTextToSpeech::Error);
        announce();
        post([this] { m_onCancel(); });
    }
    m_text = text;
    m_active = true;
    m_spoke = false;
    m_announced = false;
    m_continuing = false;
    m_failing = false;
    ++m_utterance;
    if (m_awaitingStop) {
        // The engine's notice of the stop says the new text; should it not come, this does.
        QTimer::singleShot(m_stopNoticeTime, this, [this, utterance = m_utterance] { sayAwaited(utterance); });
        co_return true;
    }
    co_return sayNow();
}

void QtTextToSpeechEngine::sayAwaited(quint64 utterance)
{
    if (m_awaitingStop && utterance == m_utterance)
        sayNow();
}

bool QtTextToSpeechEngine::sayNow()
{
    m_awaitingStop = false;
    m_errorBefore = m_speech.errorReason();
    m_errorStringBefore = m_speech.errorString();
    m_speech.say(m_speech.engine() == u"sapi"_s ? tts::escapeForSapi(m_text) : m_text);
    // An engine that did not load or could not start stays in the Error state and drops the text
    // without a word: its error is not new, but nothing would ever follow.
    if (newError() || m_speech.state() == QTextToSpeech::Error) {
        m_announced = true; // not taken: no start before the error
        reportError(describeError(m_speech.errorReason(), m_speech.errorString()));
        return false;
    }
    return true;
}

QCoro::Task<int> QtTextToSpeechEngine::pause()
{
    if (!m_active || m_awaitingStop || m_paused || m_speech.state() != QTextToSpeech::Speaking)
        co_return 0;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    if (!(m_speech.engineCapabilities() & QTextToSpeech::Capability::PauseResume))
        co_return 0;
#endif
    m_speech.pause(QTextToSpeech::BoundaryHint::Immediate);
    co_return 1; // the pause event follows when the engine has paused
}

QCoro::Task<int> QtTextToSpeechEngine::stop()
{
    const bool wasActive = m_active;
    m_active = false;
    m_awaitingStop = false;
    m_paused = false;
    m_speech.stop(QTextToSpeech::BoundaryHint::Immediate);
    if (wasActive) {
        announce();
        post([this] { m_onCancel(); });
    }
    co_return 1;
}

void QtTextToSpeechEngine::handleState(QTextToSpeech::State state)
{
    if (m_awaitingStop) {
        // Said from the event loop, not from inside the engine's own signal.
        if (state == QTextToSpeech::Ready || state == QTextToSpeech::Error) {
            post([this, utterance = m_utterance] { sayAwaited(utterance); });
        }
        return;
    }
    if (!m_active)
        return;
    switch (state) {
    case QTextToSpeech::Speaking:
        m_spoke = true;
        m_paused = false;
        announce();
        break;
    case QTextToSpeech::Paused:
        if (m_paused)
            break;
        m_paused = true;
        announce();
        post([this] { m_onPause(); });
        break;
    case QTextToSpeech::Ready:
        if (newError()) {
            reportError(describeError(m_speech.errorReason(), m_speech.errorString()));
        } else if (m_spoke && !m_failing) {
            // A Ready left over from stopping the previous utterance comes before Speaking; the
            // Ready that follows a failure leaves the failure to be reported.
            m_active = false;
            m_paused = false;
            announce();
            post([this] { m_onCompletion(); });
        }
        break;
    case QTextToSpeech::Error:
        // flite (Qt 6.4) enters the Error state before it sets the error's reason, and names the
        // error in errorOccurred just after: read now, the reason would be an earlier error's, or
        // the Initialization flite shows while nothing has failed. errorOccurred reports it;
        // should it not come, the reason the engine shows by then is reported.
        if (m_failing)
            break;
        m_failing = true;
        QTimer::singleShot(kErrorNamingTime, this, [this, utterance = m_utterance] {
            if (m_active && m_failing && utterance == m_utterance)
                reportError(describeError(m_speech.errorReason(), m_speech.errorString()));
        });
        break;
    }
}

bool QtTextToSpeechEngine::newError() const
{
    const QTextToSpeech::ErrorReason reason = m_speech.errorReason();
    return reason != QTextToSpeech::ErrorReason::NoError
        && (reason != m_errorBefore || m_speech.errorString() != m_errorStringBefore);
}

void QtTextToSpeechEngine::reportError(const QString &message)
{
    m_active = false;
    m_paused = false;
    m_failing = false;
    announce();
    post([this, message] { m_onError(message); });
}

void QtTextToSpeechEngine::announce()
{
    if (m_announced)
        return;
    m_announced = true;
    const bool continuing = m_continuing;
    m_continuing = false;
    post([this, continuing] { (continuing ? m_onContinue : m_onStart)(); });
}

void QtTextToSpeechEngine::post(std::function<void()> event)
{
    QMetaObject::invokeMethod(this, std::move(event), Qt::QueuedConnection);
}

} // namespace scrivio
