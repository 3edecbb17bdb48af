#include "simulated_central.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QPointer>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace scrivio::simulated_pen {

namespace {

using platform::BleAvailability;
using platform::BleResult;

const QString kPenService = u"0000fff7-0000-1000-8000-00805f9b34fb"_s;
const QString kPenCharacteristic = u"00002a37-0000-1000-8000-00805f9b34fb"_s;
const QString kDeviceInformation = u"0000180a-0000-1000-8000-00805f9b34fb"_s;
const QString kModelNumber = u"00002a24-0000-1000-8000-00805f9b34fb"_s;
constexpr auto kRadioDelay = 100ms;     // how long the simulated air takes to answer
constexpr auto kNotificationGap = 15ms; // between two notifications of a frame

BleAvailability availabilityOf(const QString &word)
{
    if (word == u"on"_s)
        return BleAvailability::On;
    if (word == u"off"_s)
        return BleAvailability::Off;
    if (word == u"unsupported"_s)
        return BleAvailability::Unsupported;
    return BleAvailability::Unknown;
}

void say(const QString &line)
{
    std::fprintf(stdout, "simulated pen: %s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

SimulatedCentral::SimulatedCentral(Scenario scenario)
    : m_scenario(std::move(scenario))
{
    // A pen advertises again and again; a running scan sees it each time.
    m_advertisement.setInterval(500ms);
    QObject::connect(&m_advertisement, &QTimer::timeout, this, &SimulatedCentral::advertisePen);
    QTimer::singleShot(0, this, [this] { play(); });
}

void SimulatedCentral::queueAvailabilityReport()
{
    QTimer::singleShot(0, this, [this] { m_availabilityHandler(m_adapter); });
}

void SimulatedCentral::setCommandTimeout(std::chrono::milliseconds timeout)
{
    m_commandTimeout = timeout;
}

QCoro::Task<BleResult<BleAvailability>> SimulatedCentral::availability()
{
    co_return BleResult<BleAvailability>::success(m_adapter);
}

void SimulatedCentral::startScan(const platform::BleScanFilter &filter)
{
    m_scanning = m_adapter == BleAvailability::On;
    m_scanFilter = filter.serviceUuids;
    if (m_scanning) {
        QTimer::singleShot(kRadioDelay, this, &SimulatedCentral::advertisePen);
        m_advertisement.start();
    }
}

void SimulatedCentral::stopScan()
{
    m_scanning = false;
    m_advertisement.stop();
}

void SimulatedCentral::advertisePen()
{
    const bool matchesFilter = m_scanFilter.isEmpty() || m_scanFilter.contains(kPenService);
    if (!m_scanning || !m_advertising || m_penId.isEmpty() || !matchesFilter)
        return;
    m_scanResultHandler({m_penId, m_penName, false});
}

bool SimulatedCentral::isPen(const QString &deviceId) const
{
    return !m_penId.isEmpty() && deviceId == m_penId;
}

QCoro::Task<BleResult<platform::BleConnectionState>> SimulatedCentral::connectionState(const QString &deviceId)
{
    const bool connected = isPen(deviceId) && m_connected;
    co_return BleResult<platform::BleConnectionState>::success(connected ? platform::BleConnectionState::Connected
                                                                         : platform::BleConnectionState::Disconnected);
}

void SimulatedCentral::connect(const QString &deviceId)
{
    say(u"connection requested, answer: "_s + m_answer);
    if (!isPen(deviceId)) {
        QTimer::singleShot(kRadioDelay, this,
                           [this, deviceId] { m_connectionHandler(deviceId, false, u"no such device"_s); });
        return;
    }
    if (m_answer == u"silent"_s)
        return;
    const bool accept = m_answer != u"refuse"_s;
    QTimer::singleShot(kRadioDelay, this,
                       [this, accept] { setConnected(accept, accept ? QString() : u"connection refused"_s); });
}

void SimulatedCentral::disconnect(const QString &deviceId)
{
    if (isPen(deviceId) && m_connected)
        QTimer::singleShot(kRadioDelay, this, [this] { setConnected(false, QString()); });
}

void SimulatedCentral::setConnected(bool connected, const QString &error)
{
    m_connected = connected;
    if (!connected && m_subscribed) {
        m_subscribed = false;
        emit subscribedChanged();
    }
    say(connected ? u"connected"_s : u"disconnected"_s);
    m_connectionHandler(m_penId, connected, error);
}

QCoro::Task<BleResult<QList<platform::BleService>>> SimulatedCentral::discoverServices(const QString &deviceId)
{
    const bool reachable = isPen(deviceId) && m_connected;
    QPointer<SimulatedCentral> self(this);
    co_await QCoro::sleepFor(kRadioDelay);
    if (!self || !reachable)
        co_return BleResult<QList<platform::BleService>>::failure(u"device not connected"_s);
    co_return BleResult<QList<platform::BleService>>::success(
        {{kDeviceInformation, {{kModelNumber}}}, {kPenService, {{kPenCharacteristic}}}});
}

void SimulatedCentral::setNotification(const QString &deviceId, const QString &serviceUuid,
                                       const QString &characteristicUuid, platform::BleNotificationMode mode)
{
    if (!isPen(deviceId) || serviceUuid != kPenService || characteristicUuid != kPenCharacteristic)
        return;
    m_subscribed = m_connected && mode == platform::BleNotificationMode::Notification;
    say(m_subscribed ? u"notifications on"_s : u"notifications off"_s);
    emit subscribedChanged();
}

QCoro::Task<BleResult<>> SimulatedCentral::write(const QString &deviceId, const QString &, const QString &,
                                                 const QByteArray &value)
{
    const bool reachable = isPen(deviceId) && m_connected;
    const QString mode = m_writes;
    const auto timeout = m_commandTimeout;
    QPointer<SimulatedCentral> self(this);
    if (reachable && mode == u"stall"_s) {
        co_await QCoro::sleepFor(timeout);
        co_return BleResult<>::failure(u"write timed out"_s);
    }
    co_await QCoro::sleepFor(20ms);
    if (!self || !reachable)
        co_return BleResult<>::failure(u"device not connected"_s);
    if (mode == u"fail"_s)
        co_return BleResult<>::failure(u"write rejected by the pen"_s);
    say(u"received "_s + QString::fromUtf8(value));
    co_return BleResult<>::success();
}

void SimulatedCentral::sendNotification(const QByteArray &value)
{
    if (!m_subscribed)
        return;
    m_valueHandler(m_penId, kPenCharacteristic, value);
}

QCoro::Task<> SimulatedCentral::play()
{
    QPointer<SimulatedCentral> self(this);
    // Each step is let go once played: a scenario of megabytes of scans is not held all run.
    while (self && !m_scenario.steps.isEmpty()) {
        const Step step = m_scenario.steps.takeFirst();
        switch (step.kind) {
        case Step::Kind::Adapter:
            m_adapter = availabilityOf(step.text);
            if (m_adapter != BleAvailability::On) {
                stopScan();
                if (m_connected)
                    setConnected(false, u"adapter turned off"_s);
            }
            m_availabilityHandler(m_adapter);
            break;
        case Step::Kind::Pen:
            m_penId = step.text;
            m_penName = step.name;
            m_advertising = true;
            break;
        case Step::Kind::Advertise:
            m_advertising = step.flag;
            break;
        case Step::Kind::Answer:
            m_answer = step.text;
            if (m_answer == u"connected"_s)
                m_connected = true;
            break;
        case Step::Kind::Writes:
            m_writes = step.text;
            break;
        case Step::Kind::Wait:
            co_await QCoro::sleepFor(std::chrono::milliseconds(step.number));
            break;
        case Step::Kind::AwaitSubscribed:
            while (self && !m_subscribed)
                co_await qCoro(this, &SimulatedCentral::subscribedChanged);
            break;
        case Step::Kind::Frame:
            sendNotification("[START]");
            for (qsizetype offset = 0; offset < step.bytes.size(); offset += step.number) {
                co_await QCoro::sleepFor(kNotificationGap);
                if (!self)
                    co_return;
                sendNotification(step.bytes.mid(offset, step.number));
            }
            co_await QCoro::sleepFor(kNotificationGap);
            if (self)
                sendNotification("[END]");
            break;
        case Step::Kind::Notify:
            sendNotification(step.bytes);
            break;
        case Step::Kind::Drop:
            if (m_connected)
                setConnected(false, u"link lost"_s);
            break;
        }
    }
    if (self)
        say(u"scenario played to its end"_s);
}

} // namespace scrivio::simulated_pen
