#pragma once

// A QTextToSpeech engine the test drives, built into the test as a static plug-in under the name
// "scrivio-fake": it records what it is asked and reports the states the test gives it, in the
// order the test gives them, as real engines do in their own orders.
#include <QStringList>
#include <QTextToSpeechEngine>
#include <QTextToSpeechPlugin>

namespace scrivio::test {

class FakeQtSpeechEngine final : public QTextToSpeechEngine {
    Q_OBJECT
public:
    // What the engine does when told to stop while it speaks.
    enum class StopNotice {
        AtOnce, // Ready from inside stop()
        Later,  // Ready when the test reports it (flite, Qt 6.4)
        Never,  // no Ready for the stop
    };

    explicit FakeQtSpeechEngine(QObject *parent);
    ~FakeQtSpeechEngine() override;

    // The engine the last QTextToSpeech on "scrivio-fake" made, while it lives.
    static FakeQtSpeechEngine *current();
    static inline StopNotice stopNotice = StopNotice::AtOnce;

    QStringList calls; // "say <text>", "stop", "pause", "resume", in order
    void report(QTextToSpeech::State state);

    QList<QLocale> availableLocales() const override;
    QList<QVoice> availableVoices() const override;
    void say(const QString &text) override;
    void stop(QTextToSpeech::BoundaryHint boundaryHint) override;
    void pause(QTextToSpeech::BoundaryHint boundaryHint) override;
    void resume() override;
    double rate() const override { return m_rate; }
    bool setRate(double rate) override;
    double pitch() const override { return m_pitch; }
    bool setPitch(double pitch) override;
    QLocale locale() const override;
    bool setLocale(const QLocale &locale) override;
    double volume() const override { return m_volume; }
    bool setVolume(double volume) override;
    QVoice voice() const override;
    bool setVoice(const QVoice &voice) override;
    QTextToSpeech::State state() const override { return m_state; }
    QTextToSpeech::ErrorReason errorReason() const override { return QTextToSpeech::ErrorReason::NoError; }
    QString errorString() const override { return {}; }

private:
    QTextToSpeech::State m_state = QTextToSpeech::Ready;
    double m_rate = 0.0;
    double m_pitch = 0.0;
    double m_volume = 1.0;
};

class FakeQtSpeechPlugin final : public QObject, public QTextToSpeechPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.qt.speech.tts.plugin/6.0" FILE "fake_qt_speech_engine.json")
    Q_INTERFACES(QTextToSpeechPlugin)
public:
    QTextToSpeechEngine *createTextToSpeechEngine(const QVariantMap &parameters, QObject *parent,
                                                  QString *errorString) const override;
};

} // namespace scrivio::test
