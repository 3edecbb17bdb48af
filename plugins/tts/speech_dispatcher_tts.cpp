#include "speech_dispatcher_tts.h"

#include <QCoroFuture>
#include <QHash>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

#include <libspeechd.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace scrivio {

namespace {

constexpr const char *kClientName = "scrivio";

// A write to a socket whose server has gone raises SIGPIPE, which would end the program.
// libspeechd writes with plain write(), so the thread that calls it holds SIGPIPE back for the
// call and swallows one raised meanwhile.
class SigpipeGuard {
public:
    SigpipeGuard()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
    }
    ~SigpipeGuard()
    {
        sigset_t pending;
        sigpending(&pending);
        if (!m_wasPending && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{};
            sigtimedwait(&m_pipe, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    SigpipeGuard(const SigpipeGuard &) = delete;
    SigpipeGuard &operator=(const SigpipeGuard &) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_previous;
    bool m_wasPending = false;
};

QString takeError(char *error, const QString &fallback)
{
    const QString message = error ? QString::fromUtf8(error).trimmed() : fallback;
    std::free(error);
    return message.isEmpty() ? fallback : message;
}

// Runs blocking work on the global thread pool; the future carries its result.
template<class T, class Work>
QFuture<T> runInPool(Work work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

// Connecting may start the server first (libspeechd's autospawn), which takes a while.
SpeechDispatcherTts::Opened openConnection(SPDConnectionMode mode, const char *connectionName)
{
    SigpipeGuard guard;
    char *error = nullptr;
    SPDConnection *connection = spd_open2(kClientName, connectionName, nullptr, mode, nullptr, 1, &error);
    if (!connection)
        return {nullptr, takeError(error, u"cannot connect to speech-dispatcher"_s)};
    std::free(error);
    return {connection, {}};
}

// Every output module's voices, through a connection of its own: switching modules there
// leaves our speaking connection as it is. Listing takes seconds with eSpeak NG's variants.
SpeechDispatcherTts::VoiceScan scanVoices()
{
    SpeechDispatcherTts::Opened opened = openConnection(SPD_MODE_SINGLE, "voices");
    if (!opened.connection)
        return {{}, opened.error};
    SigpipeGuard guard;
    SPDConnection *connection = opened.connection;
    SpeechDispatcherTts::VoiceScan scan;
    char **modules = spd_list_modules(connection);
    if (!modules)
        scan.error = u"speech-dispatcher lists no output modules"_s;
    for (char **module = modules; module && *module; ++module) {
        if (spd_set_output_module(connection, *module) != 0)
            continue;
        // Parsed here: libspeechd's own list parser takes quadratic time over thousands of lines.
        char *reply = nullptr;
        if (spd_execute_command_with_reply(connection, "LIST SYNTHESIS_VOICES", &reply) == 0 && reply)
            scan.voices += tts::parseSynthesisVoices(QByteArrayView(reply), QString::fromUtf8(*module));
        std::free(reply);
    }
    free_spd_modules(modules);
    spd_close(connection);
    return scan;
}

std::mutex &enginesMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The engines by their speech-dispatcher client id: libspeechd's callbacks carry no pointer.
QHash<int, SpeechDispatcherTts *> &engines()
{
    static QHash<int, SpeechDispatcherTts *> engines;
    return engines;
}

} // namespace

struct SpeechdCallbacks {
    // On libspeechd's thread. The engine is looked up under the lock its destructor takes to
    // leave the table, so it is alive while the notice is queued; a queued call to an object
    // deleted meanwhile is dropped by Qt.
    static void relay(std::size_t messageId, std::size_t clientId, SpeechDispatcherTts::Notice notice, const char *mark)
    {
        // spd_close() cancels this thread; not in the middle of Qt's posting.
        int cancelState = 0;
        pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &cancelState);
        {
            const std::lock_guard lock(enginesMutex());
            if (SpeechDispatcherTts *engine = engines().value(int(clientId))) {
                const QString markName = mark ? QString::fromUtf8(mark) : QString();
                QMetaObject::invokeMethod(
                    engine,
                    [engine, notice, messageId, markName] { engine->handleNotice(notice, int(messageId), markName); },
                    Qt::QueuedConnection);
            }
        }
        pthread_setcancelstate(cancelState, nullptr);
    }

    static void begin(std::size_t message, std::size_t client, SPDNotificationType)
    {
        relay(message, client, SpeechDispatcherTts::Notice::Begin, nullptr);
    }
    static void end(std::size_t message, std::size_t client, SPDNotificationType)
    {
        relay(message, client, SpeechDispatcherTts::Notice::End, nullptr);
    }
    static void cancel(std::size_t message, std::size_t client, SPDNotificationType)
    {
        relay(message, client, SpeechDispatcherTts::Notice::Cancel, nullptr);
    }
    static void pause(std::size_t message, std::size_t client, SPDNotificationType)
    {
        relay(message, client, SpeechDispatcherTts::Notice::Pause, nullptr);
    }
    static void resume(std::size_t message, std::size_t client, SPDNotificationType)
    {
        relay(message, client, SpeechDispatcherTts::Notice::Resume, nullptr);
    }
    static void indexMark(std::size_t message, std::size_t client, SPDNotificationType, char *mark)
    {
        relay(message, client, SpeechDispatcherTts::Notice::IndexMark, mark);
    }
};

SpeechDispatcherTts::SpeechDispatcherTts(std::chrono::milliseconds stallTimeout)
{
    m_watchdog.setInterval(250ms);
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        if (connectionLost())
            loseConnection(u"speech-dispatcher closed the connection"_s);
    });
    // A synthesizer that died leaves its message begun and silent; the server says so only when
    // the next message comes.
    m_stall.setSingleShot(true);
    m_stall.setInterval(stallTimeout);
    connect(&m_stall, &QTimer::timeout, this, [this] {
        if (m_phase != Phase::Speaking)
            return;
        call([](SPDConnection *connection) { return spd_cancel(connection); });
        announce();
        finish();
        postError(u"the speech synthesizer stopped responding"_s);
    });
}

SpeechDispatcherTts::~SpeechDispatcherTts()
{
    if (m_connection && m_phase == Phase::Speaking)
        call([](SPDConnection *connection) { return spd_cancel(connection); });
    dropConnection();
    if (m_opening) {
        m_opening->waitForFinished();
        if (SPDConnection *connection = m_opening->result().connection) {
            SigpipeGuard guard;
            spd_close(connection);
        }
    }
}

// --- connection -------------------------------------------------------------------------

QCoro::Task<bool> SpeechDispatcherTts::ensureConnected()
{
    if (m_connection && !connectionLost())
        co_return true;
    if (m_connection)
        loseConnection(u"speech-dispatcher closed the connection"_s);
    if (!m_opening)
        m_opening = runInPool<Opened>([] { return openConnection(SPD_MODE_THREADED, "main"); });
    const QFuture<Opened> opening = *m_opening;
    const QPointer<SpeechDispatcherTts> self(this);
    co_await opening;
    if (!self)
        co_return false;
    // The first caller back takes the connection; callers after it find it taken.
    if (m_opening) {
        const Opened opened = m_opening->result();
        m_opening.reset();
        if (opened.connection)
            adopt(opened.connection);
        else
            m_connectError = opened.error;
    }
    co_return m_connection != nullptr;
}

void SpeechDispatcherTts::adopt(SPDConnection *connection)
{
    SigpipeGuard guard;
    m_connection = connection;
    m_clientId = spd_get_client_id(connection);
    m_watchFd = fcntl(connection->socket, F_DUPFD_CLOEXEC, 0);
    {
        const std::lock_guard lock(enginesMutex());
        engines().insert(m_clientId, this);
    }
    connection->callback_begin = &SpeechdCallbacks::begin;
    connection->callback_end = &SpeechdCallbacks::end;
    connection->callback_cancel = &SpeechdCallbacks::cancel;
    connection->callback_pause = &SpeechdCallbacks::pause;
    connection->callback_resume = &SpeechdCallbacks::resume;
    connection->callback_im = &SpeechdCallbacks::indexMark;
    spd_set_data_mode(connection, SPD_DATA_SSML);
    spd_set_notification_on(
        connection, SPDNotification(SPD_BEGIN | SPD_END | SPD_CANCEL | SPD_PAUSE | SPD_RESUME | SPD_INDEX_MARKS));

    // Our earlier settings, in the order they take effect: a language picks a voice.
    if (!m_module.isEmpty())
        spd_set_output_module(connection, m_module.toUtf8().constData());
    if (!m_voice.isEmpty() && !m_voiceAfterLanguage)
        spd_set_synthesis_voice(connection, m_voice.toUtf8().constData());
    if (!m_language.isEmpty())
        spd_set_language(connection, m_language.toUtf8().constData());
    if (!m_voice.isEmpty() && m_voiceAfterLanguage)
        spd_set_synthesis_voice(connection, m_voice.toUtf8().constData());
    if (m_rate)
        spd_set_voice_rate(connection, *m_rate);
    if (m_pitch)
        spd_set_voice_pitch(connection, *m_pitch);
    if (m_volume)
        spd_set_volume(connection, *m_volume);
}

void SpeechDispatcherTts::dropConnection()
{
    if (!m_connection)
        return;
    {
        const std::lock_guard lock(enginesMutex());
        engines().remove(m_clientId);
    }
    {
        SigpipeGuard guard;
        spd_close(m_connection);
    }
    m_connection = nullptr;
    m_clientId = -1;
    if (m_watchFd >= 0)
        ::close(m_watchFd);
    m_watchFd = -1;
}

bool SpeechDispatcherTts::connectionLost() const
{
    if (!m_connection)
        return false;
    if (m_watchFd < 0)
        return m_connection->stream == nullptr;
    pollfd watch{m_watchFd, POLLRDHUP, 0};
    return ::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
}

void SpeechDispatcherTts::loseConnection(const QString &message)
{
    dropConnection();
    // A paused utterance keeps its place: it is ours, not the server's, and goes on after a new
    // connection. One the server held or was speaking is gone with it.
    if (m_phase == Phase::Speaking || (m_phase == Phase::Paused && m_utterance.heldByServer)) {
        announce();
        finish();
        postError(message);
    }
}

int SpeechDispatcherTts::call(const std::function<int(SPDConnection *)> &request)
{
    if (!m_connection)
        return -1;
    int result = -1;
    {
        SigpipeGuard guard;
        result = request(m_connection);
    }
    if (result < 0 && connectionLost())
        loseConnection(u"speech-dispatcher closed the connection"_s);
    return result;
}

// --- voices and settings ----------------------------------------------------------------

QCoro::Task<QList<platform::TtsVoice>> SpeechDispatcherTts::voices()
{
    if (!m_scan)
        m_scan = runInPool<VoiceScan>(&scanVoices);
    const QFuture<VoiceScan> scanning = *m_scan;
    const QPointer<SpeechDispatcherTts> self(this);
    const VoiceScan scan = co_await scanning;
    if (!self)
        co_return {};
    if (!scan.error.isEmpty()) {
        qWarning("text to speech: no voices: %s", qUtf8Printable(scan.error));
        m_scan.reset(); // asked again, it tries again
        co_return {};
    }
    QList<platform::TtsVoice> voices;
    voices.reserve(scan.voices.size());
    for (const tts::SpeechdVoice &voice : scan.voices) {
        m_voiceModules.insert(voice.name, voice.module);
        for (const QString &languageId : tts::languageIdsOfSpeechdVoice(voice.language, voice.variant))
            voices.append({voice.name, languageId});
    }
    co_return voices;
}

QCoro::Task<bool> SpeechDispatcherTts::setLanguage(QString languageId)
{
    const QByteArray language = languageId.trimmed().toUtf8();
    if (language.isEmpty())
        co_return false;
    const bool connected = co_await ensureConnected();
    if (!connected
        || call([&language](SPDConnection *connection) { return spd_set_language(connection, language.constData()); })
            != 0)
        co_return false;
    m_language = QString::fromUtf8(language);
    m_voiceAfterLanguage = false;
    co_return true;
}

QCoro::Task<bool> SpeechDispatcherTts::setVoice(platform::TtsVoice voice)
{
    if (voice.name.isEmpty())
        co_return false;
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return false;
    // A voice of another output module needs that module first.
    const QByteArray module = m_voiceModules.value(voice.name).toUtf8();
    if (!module.isEmpty() && QString::fromUtf8(module) != m_module) {
        if (call([&module](SPDConnection *connection) { return spd_set_output_module(connection, module.constData()); })
            != 0)
            co_return false;
        m_module = QString::fromUtf8(module);
    }
    const QByteArray name = voice.name.toUtf8();
    if (call([&name](SPDConnection *connection) { return spd_set_synthesis_voice(connection, name.constData()); }) != 0)
        co_return false;
    m_voice = voice.name;
    m_voiceAfterLanguage = true;
    co_return true;
}

QCoro::Task<bool> SpeechDispatcherTts::setVolume(double volume)
{
    if (!std::isfinite(volume))
        co_return false;
    const int value = tts::speechdVolume(volume);
    const bool connected = co_await ensureConnected();
    if (!connected || call([value](SPDConnection *connection) { return spd_set_volume(connection, value); }) != 0)
        co_return false;
    m_volume = value;
    co_return true;
}

QCoro::Task<bool> SpeechDispatcherTts::setSpeechRate(double rate)
{
    if (!std::isfinite(rate))
        co_return false;
    const int value = tts::speechdRate(rate);
    const bool connected = co_await ensureConnected();
    if (!connected || call([value](SPDConnection *connection) { return spd_set_voice_rate(connection, value); }) != 0)
        co_return false;
    m_rate = value;
    co_return true;
}

QCoro::Task<bool> SpeechDispatcherTts::setPitch(double pitch)
{
    if (!std::isfinite(pitch))
        co_return false;
    const int value = tts::speechdPitch(pitch);
    const bool connected = co_await ensureConnected();
    if (!connected || call([value](SPDConnection *connection) { return spd_set_voice_pitch(connection, value); }) != 0)
        co_return false;
    m_pitch = value;
    co_return true;
}

// --- speaking ---------------------------------------------------------------------------

QCoro::Task<bool> SpeechDispatcherTts::speak(QString text)
{
    const bool connected = co_await ensureConnected();
    // From here on nothing waits, so no other call comes in between.
    if (!connected) {
        if (m_phase == Phase::Paused)
            finish(); // its place cannot be kept without a server
        postError(m_connectError);
        co_return false;
    }

    if (m_phase == Phase::Paused && m_utterance.heldByServer) {
        if (call([](SPDConnection *connection) { return spd_resume(connection); }) == 0) {
            m_utterance.heldByServer = false;
            m_phase = Phase::Speaking;
            m_watchdog.start();
            m_stall.start();
            post([this] { m_onContinue(); });
            co_return true;
        }
        // Not resumable: drop the held message and go on from its last sentence.
        call([](SPDConnection *connection) { return spd_cancel(connection); });
        m_utterance.messageId = -1;
        m_utterance.heldByServer = false;
    }

    if (m_phase == Phase::Paused) {
        m_utterance.firstSentence = std::max(m_utterance.firstSentence, m_utterance.reachedSentence);
        m_utterance.continuing = true;
        m_utterance.announced = false;
    } else {
        const QList<tts::Sentence> sentences = tts::splitSentences(text);
        if (sentences.isEmpty())
            co_return false;
        if (m_phase == Phase::Speaking) {
            call([](SPDConnection *connection) { return spd_cancel(connection); });
            announce();
            finish();
            post([this] { m_onCancel(); });
        }
        m_utterance = Utterance{text, sentences};
    }
    if (!send()) {
        finish();
        postError(u"speech-dispatcher did not take the text"_s);
        co_return false;
    }
    co_return true;
}

bool SpeechDispatcherTts::send()
{
    const QByteArray ssml =
        tts::sentencesToSsml(m_utterance.text, m_utterance.sentences, m_utterance.firstSentence).toUtf8();
    const int messageId =
        call([&ssml](SPDConnection *connection) { return spd_say(connection, SPD_TEXT, ssml.constData()); });
    if (messageId < 0)
        return false;
    m_utterance.messageId = messageId;
    m_phase = Phase::Speaking;
    m_watchdog.start();
    return true;
}

QCoro::Task<int> SpeechDispatcherTts::pause()
{
    if (m_phase != Phase::Speaking || !m_connection)
        co_return 0;
    // Our message only: CANCEL SELF. PAUSE would hold our queue in the server, and the ALL forms
    // would reach every other program that speaks.
    if (call([](SPDConnection *connection) { return spd_cancel(connection); }) != 0)
        co_return 0;
    m_utterance.messageId = -1;
    m_utterance.firstSentence = std::max(m_utterance.firstSentence, m_utterance.reachedSentence);
    announce();
    m_phase = Phase::Paused;
    m_watchdog.stop();
    m_stall.stop();
    post([this] { m_onPause(); });
    co_return 1;
}

QCoro::Task<int> SpeechDispatcherTts::stop()
{
    if (m_phase == Phase::Idle)
        co_return 1;
    if (m_utterance.messageId >= 0) {
        if (call([](SPDConnection *connection) { return spd_cancel(connection); }) != 0 && m_connection)
            co_return 0;
        if (m_utterance.heldByServer)
            call([](SPDConnection *connection) { return spd_resume(connection); });
    }
    if (m_phase == Phase::Idle) // the connection went meanwhile, and with it the utterance
        co_return 1;
    announce();
    finish();
    post([this] { m_onCancel(); });
    co_return 1;
}

void SpeechDispatcherTts::handleNotice(Notice notice, int messageId, const QString &mark)
{
    if (m_utterance.messageId < 0 || messageId != m_utterance.messageId)
        return; // a message we have left behind
    switch (notice) {
    case Notice::Begin:
        m_stall.start();
        m_utterance.interruptions = 0;
        announce();
        break;
    case Notice::IndexMark: {
        if (m_phase == Phase::Speaking)
            m_stall.start();
        const tts::SpokenMark place = tts::parseSpokenMark(mark);
        if (place.sentence < 0 || place.sentence >= m_utterance.sentences.size())
            break;
        const tts::Sentence sentence = m_utterance.sentences.at(place.sentence);
        const int start = place.pieceStart < 0 ? sentence.start : place.pieceStart;
        if (start < sentence.start || start >= sentence.end)
            break;
        announce();
        if (place.pieceStart < 0)
            m_utterance.reachedSentence = place.sentence;
        const int end = tts::spokenPieceEnd(m_utterance.text, start, sentence.end);
        const QString text = m_utterance.text;
        post([this, text, start, end] { m_onProgress(text, start, end, text.mid(start, end - start)); });
        break;
    }
    case Notice::End:
        announce();
        finish();
        post([this] { m_onCompletion(); });
        break;
    case Notice::Cancel:
        // Cancelled by the server, not by us: another program's message of a higher priority (a
        // screen reader's key echo, for one) took the voice.
        if (resumeAfterInterruption())
            break;
        if (m_phase == Phase::Idle)
            break; // the connection went, and that was reported
        announce();
        finish();
        post([this] { m_onCancel(); });
        break;
    case Notice::Pause:
        // Someone's PAUSE command holds our message in the server.
        if (m_phase != Phase::Speaking)
            break;
        announce();
        m_phase = Phase::Paused;
        m_utterance.heldByServer = true;
        m_stall.stop();
        post([this] { m_onPause(); });
        break;
    case Notice::Resume:
        if (m_phase != Phase::Paused || !m_utterance.heldByServer)
            break;
        m_phase = Phase::Speaking;
        m_utterance.heldByServer = false;
        m_stall.start();
        post([this] { m_onContinue(); });
        break;
    }
}

bool SpeechDispatcherTts::resumeAfterInterruption()
{
    // Two programs that each take the voice back would pass it to and fro for ever: after this
    // many interruptions in a row, without our message having begun in between, ours gives way.
    constexpr int kMaxInterruptions = 100;
    if (m_phase != Phase::Speaking || m_utterance.interruptions >= kMaxInterruptions)
        return false;
    ++m_utterance.interruptions;
    // Again from the sentence it had reached. Sent at once: speech-dispatcher holds a message of
    // priority "text" until the other program's message has been said, and then speaks it.
    m_utterance.firstSentence = std::max(m_utterance.firstSentence, m_utterance.reachedSentence);
    m_utterance.messageId = -1;
    m_stall.stop(); // it runs again once the message begins
    return send();
}

void SpeechDispatcherTts::announce()
{
    if (m_utterance.announced)
        return;
    m_utterance.announced = true;
    if (m_utterance.continuing) {
        post([this] { m_onContinue(); });
    } else {
        post([this] { m_onStart(); });
    }
}

void SpeechDispatcherTts::finish()
{
    m_utterance = Utterance{};
    m_phase = Phase::Idle;
    m_watchdog.stop();
    m_stall.stop();
}

void SpeechDispatcherTts::post(std::function<void()> event)
{
    QMetaObject::invokeMethod(this, std::move(event), Qt::QueuedConnection);
}

void SpeechDispatcherTts::postError(const QString &message)
{
    post([this, message] { m_onError(message); });
}

} // namespace scrivio
