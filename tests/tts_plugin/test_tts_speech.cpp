// The text-to-speech plug-in speaking for real: speech-dispatcher with eSpeak NG playing into a
// PulseAudio null sink whose monitor is recorded. Run through run_with_speech_services.py, which
// provides both servers privately.
#include "scrivio/platform/text_to_speech.h"
#include "scrivio/plugin_registrar.h"
#include "scrivio/service_registry.h"
#include "speech_dispatcher_tts.h"
#include "speech_engine_contract.h"
#include "state/speech_controller.h"
#include "state/speech_languages.h"
#include "tts_plugin.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <libspeechd.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;
using namespace scrivio::platform;
using namespace scrivio::test;

namespace {

// A sentence eSpeak NG takes about a second to say at the rate the tests use, and a shorter one.
const auto kSentence = u"The quick brown fox jumps over the lazy dog."_s;
const auto kShort = u"Hello there."_s;
// Four sentences; the second is long enough to pause in.
const auto kStory = u"A boat sat on a lake. "
                    "Then the wind rose over the green hills and the dark cold water of the lake. "
                    "The boat came home. The end."_s;

// The language ids of the program's language list: "en-US", "de-DE", ...
QStringList listedLanguageIds()
{
    QFile file(QStringLiteral(SCRIVIO_LANGUAGE_LIST));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList ids;
    for (const QJsonValue entry : QJsonDocument::fromJson(file.readAll()).object().value(u"language"_s).toArray())
        ids.append(entry.toObject().value(u"langId"_s).toString());
    return ids;
}

// The voice the language list offers for a language id, found as the program finds it.
std::optional<TtsVoice> voiceOfLanguage(const QList<TtsVoice> &voices, const QString &languageId)
{
    for (const TtsVoice &voice : voices) {
        if (scrivio::languageIdOfVoiceLocale(voice.locale) == languageId)
            return voice;
    }
    return std::nullopt;
}

constexpr double kRate = 0.9; // fast, to keep the tests short

bool accepts(const QString &socketPath)
{
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    if (probe >= 0)
        ::close(probe);
    return connected;
}

// A second speech-dispatcher client: another program that speaks at the same time.
class OtherClient {
public:
    ~OtherClient()
    {
        if (m_connection) {
            spd_cancel(m_connection);
            spd_close(m_connection);
        }
    }
    bool open()
    {
        char *error = nullptr;
        m_connection = spd_open2("scrivio-test", "other", nullptr, SPD_MODE_THREADED, nullptr, 0, &error);
        free(error);
        if (!m_connection)
            return false;
        s_ended = s_cancelled = -1;
        spd_set_voice_rate(m_connection, 100);
        m_connection->callback_end = [](size_t message, size_t, SPDNotificationType) { s_ended = int(message); };
        m_connection->callback_cancel = [](size_t message, size_t, SPDNotificationType) { s_cancelled = int(message); };
        return spd_set_notification_on(m_connection, SPDNotification(SPD_END | SPD_CANCEL)) == 0;
    }
    // Priority "message": ahead of our "text" messages, which wait until it is said.
    int say(const char *text) { return spd_say(m_connection, SPD_MESSAGE, text); }
    bool ended(int message) const { return s_ended == message; }
    bool cancelled(int message) const { return s_cancelled == message; }
    SPDConnection *connection() const { return m_connection; }

private:
    SPDConnection *m_connection = nullptr;
    static inline std::atomic<int> s_ended{-1};
    static inline std::atomic<int> s_cancelled{-1};
};

// A speech-dispatcher of a test's own, so that the one the other tests use stays up. Engines
// created while it is `current()` connect to it.
class PrivateServer {
public:
    ~PrivateServer()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
        if (!m_address.isNull())
            qputenv("SPEECHD_ADDRESS", m_address);
    }
    // With logVoices, the eSpeak NG module logs each voice it is set to in name/espeak-ng.log.
    bool start(const QString &name, bool logVoices = false)
    {
        const QDir folder(qEnvironmentVariable("SCRIVIO_TTS_TEST_DIR"));
        QString config = qEnvironmentVariable("SCRIVIO_TTS_TEST_SPEECHD_CONF");
        if (config.isEmpty())
            return false;
        m_process.setProcessChannelMode(logVoices ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        if (logVoices) {
            const QString copy = folder.filePath(name + u"-config"_s);
            if (!QDir().mkpath(copy + u"/modules"_s)
                || !QFile::copy(config + u"/speechd.conf"_s, copy + u"/speechd.conf"_s)
                || !QFile::copy(config + u"/modules/espeak-ng.conf"_s, copy + u"/modules/espeak-ng.conf"_s))
                return false;
            QFile module(copy + u"/modules/espeak-ng.conf"_s);
            if (!module.open(QIODevice::Append) || module.write("Debug 1\n") < 0)
                return false;
            config = copy;
            // The module logs into the server's log folder, which the server does not create. With
            // it, the server also writes its log to standard error: to a file, not the test's output.
            if (!QDir().mkpath(folder.filePath(name)))
                return false;
            m_process.setStandardErrorFile(folder.filePath(name + u"/stderr.log"_s));
        }
        const QString socketPath = folder.filePath(name + u".sock"_s);
        m_process.start(u"speech-dispatcher"_s,
                        {u"--run-single"_s, u"--timeout"_s, u"0"_s, u"--config-dir"_s, config, u"--socket-path"_s,
                         socketPath, u"--pid-file"_s, folder.filePath(name + u".pid"_s), u"--log-dir"_s,
                         folder.filePath(name)});
        if (!m_process.waitForStarted(5000) || !QTest::qWaitFor([&] { return accepts(socketPath); }, 10000))
            return false;
        m_address = qgetenv("SPEECHD_ADDRESS");
        qputenv("SPEECHD_ADDRESS", "unix_socket:" + QFile::encodeName(socketPath));
        return true;
    }
    void kill() { m_process.kill(); }
    // The synthesizer modules the server runs: its child processes.
    QList<pid_t> modules() const
    {
        QList<pid_t> children;
        for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(u"/proc/"_s + entry + u"/stat"_s);
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state ppid ...": the name may hold blanks and brackets.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields.at(1).toLongLong() == m_process.processId())
                children.append(pid_t(entry.toInt()));
        }
        return children;
    }

private:
    QProcess m_process;
    QByteArray m_address;
};

} // namespace

class TestTtsSpeech : public SpeechEngineContract {
    Q_OBJECT

public:
    TestTtsSpeech()
        : SpeechEngineContract({.story = kStory,
                                .sentence = u"Seven small birds sat on the old wall."_s,
                                .shortText = kShort,
                                .rate = kRate,
                                .slowRate = 0.6,
                                .fastRate = 1.0,
                                .slowerBy = 10.0 / 7,
                                .speakingMs = 400,
                                .silenceMarginMs = 400,
                                .lateNoticesMs = 900,
                                .marksWords = true})
    {
    }

protected:
    TextToSpeech &tts() override { return *m_tts; }

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void listsEnglishVoices();
    void everyListedLanguageHasAVoice();
    void germanTextIsSpokenByTheGermanVoice();
    void speaksToCompletionReportingEachWord();
    void unpunctuatedJapaneseAtTheSlowestRateIsNoStall();
    void pauseAndStopLeaveOtherProgramsSpeaking();
    void interruptedByAnotherProgramGoesOnFromThatSentence();
    void anotherProgramsPauseIsReportedAndSpeakContinues();
    void lostServerReportsError();
    void deadSynthesizerReportsError();

private:
    std::shared_ptr<TextToSpeech> m_tts;
};

void TestTtsSpeech::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("SPEECHD_ADDRESS"), "run through run_with_speech_services.py");
    scrivio::PluginRegistrar registrar(QString::fromLatin1(SCRIVIO_TTS_PLUGIN_NAME),
                                       scrivio::ServiceRegistry::instance());
    TextToSpeechWindowsRegisterWithRegistrar(registrar.handle());
    m_tts = scrivio::ServiceRegistry::instance().get<TextToSpeech>();
    QVERIFY(m_tts);
    m_events.attach(*m_tts);
    QVERIFY(m_recorder.start());
    QCOMPARE(settle(m_tts->setVolume(1.0), false), true);
    QCOMPARE(settle(m_tts->setSpeechRate(kRate), false), true);
    QCOMPARE(settle(m_tts->setPitch(1.0), false), true);
}

void TestTtsSpeech::init()
{
    QCOMPARE(settle(m_tts->stop(), kLate), 1);
    QTest::qWait(100);
    m_events.clear();
}

void TestTtsSpeech::cleanupTestCase()
{
    if (m_tts)
        settle(m_tts->stop(), kLate);
    const bool finished = m_recorder.finish();
    scrivio::ServiceRegistry::instance().clear();
    m_tts.reset();
    QVERIFY2(finished, "the sound server still records");
}

void TestTtsSpeech::listsEnglishVoices()
{
    const QList<TtsVoice> voices = settle(m_tts->voices(), QList<TtsVoice>{}, 30000);
    QVERIFY(!voices.isEmpty());
    bool english = false;
    for (const TtsVoice &voice : voices) {
        QVERIFY2(!voice.name.isEmpty(), qPrintable(voice.locale));
        // Language ids: a lower-case language, an upper-case region, hyphens only.
        QVERIFY2(!voice.locale.contains(u'_'), qPrintable(voice.locale));
        const QStringList parts = voice.locale.split(u'-');
        QCOMPARE(parts.first(), parts.first().toLower());
        if (parts.size() > 1 && parts.at(1).size() == 2)
            QCOMPARE(parts.at(1), parts.at(1).toUpper());
        english = english || voice.locale == u"en-US"_s || voice.locale == u"en"_s;
    }
    QVERIFY(english);
    // eSpeak NG's voice-and-variant combinations ("English (America)+Max") are left out.
    QVERIFY2(voices.size() < 1000, qPrintable(QString::number(voices.size())));

    // A listed voice can be chosen, by its name with blanks and brackets, and speaks.
    const auto american =
        std::find_if(voices.cbegin(), voices.cend(), [](const TtsVoice &voice) { return voice.locale == u"en-US"_s; });
    QVERIFY(american != voices.cend());
    QCOMPARE(settle(m_tts->setLanguage(u"en-US"_s), false), true);
    QCOMPARE(settle(m_tts->setVoice(*american), false), true);
}

void TestTtsSpeech::everyListedLanguageHasAVoice()
{
    const QStringList languages = listedLanguageIds();
    QVERIFY(languages.contains(u"zh-TW"_s));
    const QList<TtsVoice> voices = settle(m_tts->voices(), QList<TtsVoice>{}, 30000);
    QStringList voiceless;
    for (const QString &language : languages) {
        if (!voiceOfLanguage(voices, language))
            voiceless.append(language);
    }
    QCOMPARE(voiceless, QStringList());
}

void TestTtsSpeech::germanTextIsSpokenByTheGermanVoice()
{
    PrivateServer server;
    QVERIFY(server.start(u"german"_s, true));
    scrivio::SpeechDispatcherTts engine;
    m_events.attach(engine);
    const std::optional<TtsVoice> german =
        voiceOfLanguage(settle(engine.voices(), QList<TtsVoice>{}, 30000), u"de-DE"_s);
    QVERIFY(german);
    QCOMPARE(settle(engine.setLanguage(u"de-DE"_s), false), true);
    QCOMPARE(settle(engine.setVoice(*german), false), true);
    const qint64 asked = m_recorder.now();
    QCOMPARE(settle(engine.speak(u"Guten Morgen. Wie geht es dir heute?"_s), false), true);
    QVERIFY(m_events.waitFor(u"completion"_s));
    verifySound(asked, m_events.timeOf(u"completion"_s) + 300, 500);

    // The module names the voice it spoke with last, and which language that voice is.
    QFile log(QDir(qEnvironmentVariable("SCRIVIO_TTS_TEST_DIR")).filePath(u"german/espeak-ng.log"_s));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    const QString marker = u"set synthesis voice to "_s;
    const qsizetype at = text.lastIndexOf(marker);
    QVERIFY2(at >= 0, qPrintable(text.right(2000)));
    const QString spoken = text.mid(at + marker.size()).section(u'\n', 0, 0).chopped(1); // without the "."
    QCOMPARE(spoken, german->name);
    QCOMPARE(spoken, u"German"_s); // eSpeak NG's voice of the language "de"
}

void TestTtsSpeech::speaksToCompletionReportingEachWord()
{
    const QString text = u"  One two.\nThree & four <five>!  Six 3.5 seven?"_s;
    const qint64 asked = m_recorder.now();
    QCOMPARE(settle(m_tts->speak(text), false), true);
    QVERIFY(m_events.waitFor(u"completion"_s));
    QTest::qWait(200);
    QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"completion"_s}));
    verifySound(asked, m_events.timeOf(u"completion"_s) + 300, 500);
    // The sound was made between start and completion, not before the start.
    QCOMPARE(m_recorder.soundMs(asked, m_events.timeOf(u"start"_s) - 200), 0);

    // Each word, with its place in the whole text, between the start and the completion.
    const QList<std::tuple<int, int, QString>> expected{{2, 5, u"One"_s},   {6, 10, u"two."_s},  {11, 16, u"Three"_s},
                                                        {17, 18, u"&"_s},   {19, 23, u"four"_s}, {24, 31, u"<five>!"_s},
                                                        {33, 36, u"Six"_s}, {37, 40, u"3.5"_s},  {41, 47, u"seven?"_s}};
    QCOMPARE(m_events.progress(), expected);
    QCOMPARE(m_events.first().kind, u"start"_s);
    QCOMPARE(m_events.last().kind, u"completion"_s);
}

void TestTtsSpeech::unpunctuatedJapaneseAtTheSlowestRateIsNoStall()
{
    // One long sentence without spaces or 。？！, in kana: eSpeak NG's Japanese voice reads each
    // kanji as the English words "Chinese letter". At the slowest rate it takes many times the
    // stall timeout, and only the marks within it show that speech goes on.
    const QString text = u"きょうはとてもいいてんきなのでこうえんにいってともだちとあそびましたそれからいえにかえって"
                         "ごはんをたべてほんをよみましたあしたもはれるといいなとおもいながらねました"_s;
    constexpr qint64 kStallMs = 3000;
    scrivio::SpeechDispatcherTts engine{std::chrono::milliseconds(kStallMs)};
    m_events.attach(engine);
    const std::optional<TtsVoice> japanese =
        voiceOfLanguage(settle(engine.voices(), QList<TtsVoice>{}, 30000), u"ja-JP"_s);
    QVERIFY(japanese);
    QCOMPARE(settle(engine.setLanguage(u"ja-JP"_s), false), true);
    QCOMPARE(settle(engine.setVoice(*japanese), false), true);
    QCOMPARE(settle(engine.setSpeechRate(0.0), false), true);
    const qint64 asked = m_recorder.now();
    QCOMPARE(settle(engine.speak(text), false), true);
    QVERIFY(QTest::qWaitFor(
        [this] { return m_events.timeOf(u"completion"_s) >= 0 || m_events.timeOf(u"error"_s) >= 0; }, 90000));
    QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"completion"_s}));
    const qint64 spokenMs = m_events.timeOf(u"completion"_s) - m_events.timeOf(u"start"_s);
    QVERIFY2(spokenMs > 3 * kStallMs, qPrintable(u"spoken in %1 ms"_s.arg(spokenMs)));
    verifySound(asked, m_events.timeOf(u"completion"_s) + 300, 3 * kStallMs);

    // The pieces cover the text in order, a few characters each.
    QString covered;
    int previousEnd = 0;
    for (const auto &[start, end, piece] : m_events.progress()) {
        QCOMPARE(start, previousEnd);
        QVERIFY(end - start <= scrivio::tts::kCharactersPerPiece);
        covered += piece;
        previousEnd = end;
    }
    QCOMPARE(covered, text);
}

void TestTtsSpeech::pauseAndStopLeaveOtherProgramsSpeaking()
{
    OtherClient other;
    QVERIFY(other.open());

    // While another program talks, ours waits its turn; pausing and stopping ours leave it be.
    const int talking = other.say("Another program says something rather long now, and it goes on for a while "
                                  "before it comes to its end.");
    QVERIFY(talking >= 0);
    QTest::qWait(300);
    QCOMPARE(settle(m_tts->speak(kStory), false), true);
    QCOMPARE(settle(m_tts->pause(), kLate), 1);
    QCOMPARE(settle(m_tts->speak(kStory), false), true);
    QCOMPARE(settle(m_tts->stop(), kLate), 1);
    QVERIFY(QTest::qWaitFor([&] { return other.ended(talking) || other.cancelled(talking); }, 15000));
    QVERIFY(other.ended(talking));
    QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"pause"_s, u"continue"_s, u"cancel"_s}));

    // The other program, connected before our pause, speaks to its end while we are paused.
    m_events.clear();
    QCOMPARE(settle(m_tts->speak(kStory), false), true);
    QVERIFY(m_events.waitFor(u"start"_s));
    QTest::qWait(300);
    QCOMPARE(settle(m_tts->pause(), kLate), 1);
    QVERIFY(m_events.waitFor(u"pause"_s, 2000));
    const qint64 asked = m_recorder.now();
    const int message = other.say("Another program is talking now.");
    QVERIFY(message >= 0);
    QVERIFY(QTest::qWaitFor([&] { return other.ended(message); }, 15000));
    verifySound(asked, m_recorder.now(), 500);
    QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"pause"_s})); // and our pause stands
}

void TestTtsSpeech::interruptedByAnotherProgramGoesOnFromThatSentence()
{
    OtherClient other;
    QVERIFY(other.open());
    QCOMPARE(settle(m_tts->speak(kStory), false), true);
    const int secondStart = int(kStory.indexOf(u"Then the wind"_s));
    const int thirdStart = int(kStory.indexOf(u"The boat came"_s));
    QVERIFY(QTest::qWaitFor([&] { return !m_events.all().isEmpty() && m_events.last().start >= secondStart; }, 15000));
    QTest::qWait(400);
    QVERIFY2(m_events.last().start < thirdStart, qPrintable(m_events.last().detail));

    // A screen reader's message (priority "message") takes the voice from ours in the server.
    const qsizetype interruptedAt = m_events.size();
    const int message = other.say("Another program says this.");
    QVERIFY(message >= 0);
    QVERIFY(QTest::qWaitFor([&] { return other.ended(message) || other.cancelled(message); }, 15000));
    QVERIFY(other.ended(message));
    QVERIFY(m_events.waitFor(u"completion"_s, 30000, interruptedAt));

    // One utterance throughout, no cancel: after the other message it went on from the start of
    // the sentence it was in, not from the top, to its end.
    QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"completion"_s}));
    QList<int> startsAfter;
    for (qsizetype index = interruptedAt; index < m_events.size(); ++index) {
        if (m_events.at(index).kind == u"progress"_s)
            startsAfter.append(m_events.at(index).start);
    }
    QVERIFY2(startsAfter.contains(secondStart), qPrintable(QString::number(startsAfter.size())));
    QVERIFY(std::none_of(startsAfter.cbegin(), startsAfter.cend(), [&](int start) { return start < secondStart; }));
    QCOMPARE(m_events.at(m_events.size() - 2).detail, u"end."_s);
}

void TestTtsSpeech::anotherProgramsPauseIsReportedAndSpeakContinues()
{
    OtherClient other;
    QVERIFY(other.open());
    QCOMPARE(settle(m_tts->speak(kStory), false), true);
    QVERIFY(m_events.waitFor(u"start"_s));
    QTest::qWait(500);
    // What a speech-dispatcher client built on Qt's engine does to pause: PAUSE ALL.
    QCOMPARE(spd_pause_all(other.connection()), 0);
    const auto resumeAll = qScopeGuard([&other] { spd_resume_all(other.connection()); });
    QVERIFY(m_events.waitFor(u"pause"_s, 5000));
    const qsizetype resumedAt = m_events.size();
    QCOMPARE(settle(m_tts->speak(kStory), false), true);
    QVERIFY(m_events.waitFor(u"completion"_s, 30000, resumedAt));
    QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"pause"_s, u"continue"_s, u"completion"_s}));
}

void TestTtsSpeech::lostServerReportsError()
{
    PrivateServer server;
    QVERIFY(server.start(u"lost"_s));
    // Through the plug-in's registration, as the program gets it.
    scrivio::PluginRegistrar registrar(QString::fromLatin1(SCRIVIO_TTS_PLUGIN_NAME),
                                       scrivio::ServiceRegistry::instance());
    TextToSpeechWindowsRegisterWithRegistrar(registrar.handle());
    const std::shared_ptr<TextToSpeech> engine = scrivio::ServiceRegistry::instance().get<TextToSpeech>();
    QVERIFY(engine && engine != m_tts);
    m_events.attach(*engine);
    QCOMPARE(settle(engine->speak(kStory), false), true);
    QVERIFY(m_events.waitFor(u"start"_s));

    server.kill();
    QVERIFY(m_events.waitFor(u"error"_s, 5000));
    QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"error"_s}));
    QVERIFY(!m_events.last().detail.isEmpty());
    // Nothing left to stop or pause, and no write to the dead socket ends the program.
    QCOMPARE(settle(engine->pause(), kLate), 0);
    QCOMPARE(settle(engine->stop(), kLate), 1);
    QCOMPARE(settle(engine->speak(kShort), false), false); // no server, and none may be spawned here
    QTest::qWait(300);
    QCOMPARE(m_events.last().kind, u"error"_s);
}

void TestTtsSpeech::deadSynthesizerReportsError()
{
    PrivateServer server;
    QVERIFY(server.start(u"stall"_s));
    scrivio::SpeechDispatcherTts engine(std::chrono::milliseconds(2500));
    m_events.attach(engine);
    QCOMPARE(settle(engine.setSpeechRate(kRate), false), true);
    QCOMPARE(settle(engine.speak(kStory), false), true);
    QVERIFY(m_events.waitFor(u"start"_s));
    QTest::qWait(300);
    QCOMPARE(m_events.kinds(), QStringList({u"start"_s})); // marks keep it going so far

    const QList<pid_t> modules = server.modules();
    QVERIFY(!modules.isEmpty());
    for (const pid_t module : modules)
        ::kill(module, SIGKILL);
    QVERIFY(m_events.waitFor(u"error"_s, 6000));
    QCOMPARE(m_events.kinds(), QStringList({u"start"_s, u"error"_s}));
    QCOMPARE(settle(engine.stop(), kLate), 1);
    QTest::qWait(300);
    QCOMPARE(m_events.last().kind, u"error"_s);
}

QTEST_GUILESS_MAIN(TestTtsSpeech)
#include "test_tts_speech.moc"
