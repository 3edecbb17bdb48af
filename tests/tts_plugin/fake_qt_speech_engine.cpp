#include "fake_qt_speech_engine.h"

#include <QPointer>
#include <QVoice>

namespace scrivio::test {

namespace {

QPointer<FakeQtSpeechEngine> g_current;

QLocale english()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace

FakeQtSpeechEngine::FakeQtSpeechEngine(QObject *parent)
    : QTextToSpeechEngine(parent)
{
    g_current = this;
}

FakeQtSpeechEngine::~FakeQtSpeechEngine() = default;

FakeQtSpeechEngine *FakeQtSpeechEngine::current()
{
    return g_current.data();
}

void FakeQtSpeechEngine::report(QTextToSpeech::State state)
{
    m_state = state;
    emit stateChanged(state);
}

QList<QLocale> FakeQtSpeechEngine::availableLocales() const
{
    return {english()};
}

QList<QVoice> FakeQtSpeechEngine::availableVoices() const
{
    return {createVoice(QStringLiteral("fake"), english(), QVoice::Female, QVoice::Adult, {})};
}

void FakeQtSpeechEngine::say(const QString &text)
{
    calls.append(QStringLiteral("say ") + text);
}

void FakeQtSpeechEngine::stop(QTextToSpeech::BoundaryHint)
{
    calls.append(QStringLiteral("stop"));
    if (stopNotice == StopNotice::AtOnce && m_state != QTextToSpeech::Ready)
        report(QTextToSpeech::Ready);
}

void FakeQtSpeechEngine::pause(QTextToSpeech::BoundaryHint)
{
    calls.append(QStringLiteral("pause"));
}

void FakeQtSpeechEngine::resume()
{
    calls.append(QStringLiteral("resume"));
}

bool FakeQtSpeechEngine::setRate(double rate)
{
    m_rate = rate;
    return true;
}

bool FakeQtSpeechEngine::setPitch(double pitch)
{
    m_pitch = pitch;
    return true;
}

QLocale FakeQtSpeechEngine::locale() const
{
    return english();
}

bool FakeQtSpeechEngine::setLocale(const QLocale &locale)
{
    return locale == english();
}

bool FakeQtSpeechEngine::setVolume(double volume)
{
    m_volume = volume;
    return true;
}

QVoice FakeQtSpeechEngine::voice() const
{
    return availableVoices().constFirst();
}

bool FakeQtSpeechEngine::setVoice(const QVoice &voice)
{
    return voice.name() == QStringLiteral("fake");
}

QTextToSpeechEngine *FakeQtSpeechPlugin::createTextToSpeechEngine(const QVariantMap &, QObject *parent, QString *) const
{
    return new FakeQtSpeechEngine(parent);
}

} // namespace scrivio::test
