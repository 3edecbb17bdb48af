#include "windows_ble2.h"

#include "pen_protocol.h"
#include "scrivio/service_registry.h"
#include "trusted_pen.h"
#include "utils/logger_utils.h"

#include <QTimer>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

using platform::BleAvailability;
using platform::BleConnectionState;
using platform::BleNotificationMode;

QString idOf(const std::optional<platform::BleScanRecord> &device)
{
    return device ? device->deviceId : u"null"_s;
}

QString stateName(BleConnectionState state)
{
    switch (state) {
    case BleConnectionState::Connected:
        return u"connected"_s;
    case BleConnectionState::Connecting:
        return u"connecting"_s;
    case BleConnectionState::Disconnecting:
        return u"disconnecting"_s;
    case BleConnectionState::Disconnected:
        break;
    }
    return u"disconnected"_s;
}

QString availabilityName(BleAvailability state)
{
    switch (state) {
    case BleAvailability::Unknown:
        return u"unknown"_s;
    case BleAvailability::Resetting:
        return u"resetting"_s;
    case BleAvailability::Unsupported:
        return u"unsupported"_s;
    case BleAvailability::Unauthorized:
        return u"unauthorized"_s;
    case BleAvailability::Off:
        return u"off"_s;
    case BleAvailability::On:
        break;
    }
    return u"on"_s;
}

} // namespace

WindowsBle2::WindowsBle2(PenLinkTiming timing, QObject *parent)
    : BLEAbs(parent)
    , m_central(ServiceRegistry::instance().get<platform::BleCentral>())
    , m_timing(timing)
    , m_scanTimer(m_timing.makeTicker())
    , m_connectTimer(m_timing.makeTicker())
    , m_retryTimer(m_timing.makeTicker())
{
    connect(m_scanTimer.get(), &Ticker::timeout, this, &WindowsBle2::_scanTick);
    connect(m_retryTimer.get(), &Ticker::timeout, this, &WindowsBle2::_retry);
    _initBLE();
}

void WindowsBle2::_initBLE()
{
    if (!m_central) {
        // Without a Bluetooth stack the link behaves as on a machine without an adapter.
        QTimer::singleShot(0, this, [this] { _handleAvailability(BleAvailability::Unsupported); });
        return;
    }
    // The client keeps its handlers after this link is gone: they check that it still exists.
    QPointer<WindowsBle2> self(this);
    m_central->setAvailabilityHandler([self](BleAvailability state) {
        if (self)
            self->_handleAvailability(state);
    });
    m_central->setScanResultHandler([self](const Record &record) {
        if (self)
            self->_handleScanResult(record);
    });
    m_central->setConnectionHandler([self](const QString &deviceId, bool connected, const QString &error) {
        if (self)
            self->_handleConnection(deviceId, connected, error);
    });
    m_central->setValueHandler([self](const QString &deviceId, const QString &uuid, const QByteArray &value) {
        if (self)
            self->_handleValue(deviceId, uuid, value);
    });
    m_central->setCommandTimeout(m_timing.commandTimeout);
}

void WindowsBle2::_handleAvailability(BleAvailability state)
{
    switch (state) {
    case BleAvailability::On:
        LoggerUtils::d(u"ble is turn on"_s);
        m_availability = On;
        m_connectState = NotConnected;
        publish(m_connectState);
        // A pen lost while Bluetooth was going off is searched for as after any other loss.
        if (m_searchOwed)
            checkBLE();
        break;
    case BleAvailability::Off:
        LoggerUtils::d(u"ble is turn off"_s);
        if (m_connectedDevice || m_connectingDevice)
            m_searchOwed = true;
        m_connectedDevice.reset();
        m_connectingDevice.reset();
        _forgetConnection();
        m_availability = Off;
        m_connectState = NotConnected;
        publish(m_connectState);
        emit noticeRaised(Notice::BluetoothOff);
        break;
    case BleAvailability::Unknown:
    case BleAvailability::Unsupported:
        LoggerUtils::d(u"ble is not available: "_s + availabilityName(state));
        m_availability = Unknown;
        m_connectState = NotConnected;
        emit noticeRaised(Notice::BluetoothUnavailable);
        break;
    case BleAvailability::Resetting:
    case BleAvailability::Unauthorized:
        break;
    }
}

QCoro::Task<> WindowsBle2::checkBLE()
{
    LoggerUtils::d(u"ble check state:%1, type:%2"_s.arg(m_connectState).arg(m_availability));
    if (m_availability == On && m_connectState == Connected) {
        publish(m_connectState);
        co_return;
    }
    if (!m_central) {
        _handleAvailability(BleAvailability::Unsupported);
        co_return;
    }
    QPointer<WindowsBle2> self(this);
    const auto central = m_central;
    const auto state = co_await central->availability();
    if (!self || !state.ok())
        co_return;
    switch (*state.value) {
    case BleAvailability::On:
        LoggerUtils::d(u"ble is open"_s);
        m_availability = On;
        if (m_connectState == NotConnected)
            _startScanDevice();
        break;
    case BleAvailability::Off:
        LoggerUtils::d(u"ble is close"_s);
        m_availability = Off;
        m_connectState = NotConnected;
        break;
    case BleAvailability::Unknown:
    case BleAvailability::Unsupported:
        LoggerUtils::d(u"ble is not available"_s);
        m_availability = Off;
        m_connectState = NotConnected;
        emit noticeRaised(Notice::BluetoothUnavailable);
        break;
    case BleAvailability::Resetting:
    case BleAvailability::Unauthorized:
        break;
    }
}

void WindowsBle2::_startScanDevice()
{
    m_searchOwed = false;
    if (m_scanning)
        return;
    LoggerUtils::d(u"ble start scan device"_s);
    m_scanning = true;
    m_offered.clear();
    m_central->startScan(platform::BleScanFilter{{pen_protocol::kService}});
    _setScanTimer(true);
}

void WindowsBle2::_setScanTimer(bool on)
{
    m_scanTimer->stop();
    if (!on)
        return;
    m_scanCountdown = kScanTicks;
    m_scanTimer->start(m_timing.scanTick, Ticker::Repeat::EveryInterval);
}

void WindowsBle2::_scanTick()
{
    --m_scanCountdown;
    LoggerUtils::d(u"ble scan timeout: %1, count:%2"_s.arg(m_connectState).arg(m_scanCountdown));
    if (m_scanCountdown >= 1)
        return;
    _stopScanDevice();
    m_userSearch = false;
    if (m_connectState != Connected)
        publish(NotConnected);
}

void WindowsBle2::_stopScanDevice()
{
    _setScanTimer(false);
    if (m_scanning) {
        LoggerUtils::d(u"ble stop scan device"_s);
        m_scanning = false;
        m_central->stopScan();
    }
}

void WindowsBle2::_handleScanResult(const Record &record)
{
    if (record.name.isEmpty() || !pen_protocol::kPenNames.contains(record.name) || record.deviceId.isEmpty())
        return;
    if (!_mayConnect(record))
        return;
    if (m_retryPending) {
        // A pen that failed is seen again at once and often: it waits for its retry.
        m_retryDevice = record;
        return;
    }
    LoggerUtils::d(u"ble scan device: "_s + record.name + u", "_s + record.deviceId + u", pair:"_s
                   + boolText(record.paired));
    _connectDevice(record);
}

bool WindowsBle2::_mayConnect(const Record &record)
{
    const std::optional<TrustedPen> trusted = TrustedPen::load();
    if (!trusted)
        return !m_awaitingUser;
    if (trusted->id == record.deviceId)
        return true;
    // A device named like the pen is anyone's to make: only the user may choose it.
    if (!m_offered.contains(record.deviceId)) {
        m_offered.insert(record.deviceId);
        LoggerUtils::d(u"ble other pen: "_s + record.name + u", "_s + record.deviceId + u", pair:"_s
                       + boolText(record.paired));
        emit penOffered(record);
    }
    return false;
}

QCoro::Task<> WindowsBle2::_connectDevice(Record record)
{
    QPointer<WindowsBle2> self(this);
    const auto central = m_central;
    const auto deviceState = co_await central->connectionState(record.deviceId);
    if (!self || !deviceState.ok())
        co_return;
    LoggerUtils::d(u"ble connect device:"_s + record.deviceId + u", "_s + record.name + u", "_s
                   + QString::number(m_connectState) + u", "_s + stateName(*deviceState.value));
    _stopScanDevice();
    if (*deviceState.value == BleConnectionState::Connected) {
        // A pen that is still connected (from an earlier run, say) sends its scans only once
        // its notifications are switched on here too.
        m_connectedDevice = record;
        m_connectingDevice.reset();
        _forgetConnection();
        const int connection = m_connection;
        const bool explored = co_await _exploreServices(record);
        // Only an attempt that is still current may publish: the pen may be gone by now.
        if (self && m_connection == connection && !explored && m_connectState != Connected) {
            m_connectState = Connected;
            publish(m_connectState);
        }
        co_return;
    }
    m_connectState = Connecting;
    publish(m_connectState);
    m_connectingDevice = record;
    m_connectedDevice.reset();
    _forgetConnection();
    if (*deviceState.value != BleConnectionState::Connecting)
        central->connect(record.deviceId);
    // A pen that never answers must not leave the link searching for ever.
    disconnect(m_connectTimer.get(), nullptr, this, nullptr);
    connect(m_connectTimer.get(), &Ticker::timeout, this,
            [this, deviceId = record.deviceId] { _giveUpConnecting(deviceId); });
    m_connectTimer->start(m_timing.commandTimeout, Ticker::Repeat::Once);
}

void WindowsBle2::_giveUpConnecting(const QString &deviceId)
{
    if (m_connectState != Connecting || idOf(m_connectingDevice) != deviceId)
        return;
    LoggerUtils::d(u"ble connect device timeout:"_s + deviceId);
    m_central->disconnect(deviceId);
    m_connectingDevice.reset();
    _forgetConnection();
    m_connectState = NotConnected;
    publish(m_connectState);
    _connectFailed(deviceId, u"timeout"_s);
    checkBLE();
}

void WindowsBle2::_handleConnection(const QString &deviceId, bool connected, const QString &error)
{
    if (connected) {
        LoggerUtils::d(u"ble device connected: "_s + deviceId + u", "_s + idOf(m_connectingDevice) + u", "_s
                       + idOf(m_connectedDevice));
        if (deviceId.isEmpty())
            return;
        if (m_connectingDevice && deviceId == m_connectingDevice->deviceId) {
            m_connectTimer->stop();
            _updateConnectedDevice(*m_connectingDevice);
        } else if (m_connectedDevice && deviceId == m_connectedDevice->deviceId) {
            _updateConnectedDevice(*m_connectedDevice);
        }
        return;
    }
    if (m_availability != On)
        return;
    LoggerUtils::d(u"ble device disconnected: "_s + deviceId + u", "_s + idOf(m_connectingDevice) + u", "_s
                   + idOf(m_connectedDevice));
    if (deviceId.isEmpty() || (deviceId != idOf(m_connectedDevice) && deviceId != idOf(m_connectingDevice)))
        return;
    // Not connected while being connected: the attempt failed (a loss of an established
    // connection is no failure).
    const bool failed = deviceId == idOf(m_connectingDevice);
    m_connectTimer->stop();
    m_connectedDevice.reset();
    m_connectingDevice.reset();
    m_connectState = NotConnected;
    publish(m_connectState);
    _restart();
    // Searched for again at once, or as soon as Bluetooth is on again if it went off meanwhile.
    m_searchOwed = true;
    if (failed)
        _connectFailed(deviceId, error.isEmpty() ? u"refused"_s : error);
    checkBLE();
}

QCoro::Task<> WindowsBle2::_updateConnectedDevice(Record record)
{
    LoggerUtils::d(u"ble connected device: "_s + record.name + u", "_s + record.deviceId + u", "_s
                   + QString::number(m_connectState));
    if (m_connectState == Connected)
        co_return;
    emit noticeRaised(Notice::PenConnected);
    m_connectedDevice = record;
    m_connectingDevice.reset();
    _forgetConnection();
    co_await _exploreServices(record);
}

QCoro::Task<bool> WindowsBle2::_exploreServices(Record record)
{
    QPointer<WindowsBle2> self(this);
    const auto central = m_central;
    const int connection = m_connection;
    const auto services = co_await central->discoverServices(record.deviceId);
    // The pen may have been lost, or another attempt begun, while its services were listed.
    if (!self || m_connection != connection)
        co_return false;
    if (!services.ok()) {
        LoggerUtils::d(u"ble get service error:"_s + services.error);
        co_return false;
    }
    LoggerUtils::d(u"ble get service list: "_s + QString::number(services.value->size()));
    for (const platform::BleService &service : *services.value) {
        const bool isPenService = service.uuid == pen_protocol::kService;
        LoggerUtils::d(u"ble service uuid:"_s + service.uuid + u", "_s + boolText(isPenService));
        if (!service.error.isEmpty()) {
            // Other services may be out of reach (Windows keeps some to itself); the pen's may not.
            LoggerUtils::d(u"ble service detail error:"_s + service.uuid + u", "_s + service.error);
            if (isPenService) {
                LoggerUtils::d(u"ble get service error:"_s + service.error);
                co_return false;
            }
            continue;
        }
        if (!isPenService)
            continue;
        LoggerUtils::d(u"ble get characteristic list:"_s + QString::number(service.characteristics.size()));
        for (const platform::BleCharacteristic &characteristic : service.characteristics) {
            const bool isPenCharacteristic = characteristic.uuid == pen_protocol::kCharacteristic;
            LoggerUtils::d(u"ble characteristic uuid:"_s + characteristic.uuid + u", "_s
                           + boolText(isPenCharacteristic));
            if (isPenCharacteristic)
                central->setNotification(record.deviceId, service.uuid, characteristic.uuid,
                                         BleNotificationMode::Notification);
        }
    }
    m_connectState = Connected;
    publish(m_connectState);
    co_return true;
}

void WindowsBle2::_connectionUp()
{
    _resetRetry();
    const bool userSearch = m_userSearch;
    m_userSearch = false;
    if (!m_connectedDevice || TrustedPen::load())
        return;
    // Trust on first use: the pen connected while the user searched is the one the user chose.
    const Record &pen = *m_connectedDevice;
    LoggerUtils::d(u"ble remember pen: "_s + pen.name + u", "_s + pen.deviceId + u", confirmed:"_s
                   + boolText(userSearch));
    TrustedPen::remember({pen.deviceId, pen.name, userSearch});
    emit trustChanged();
}

void WindowsBle2::_connectFailed(const QString &deviceId, const QString &reason)
{
    if (deviceId != m_failedDevice || reason != m_failure) {
        m_failedDevice = deviceId;
        m_failure = reason;
        m_failures = 0;
    }
    ++m_failures;
    m_retryDelay = m_retryDelay.count() == 0 ? m_timing.firstRetry : std::min(2 * m_retryDelay, m_timing.lastRetry);
    if (m_failures == 1) {
        LoggerUtils::d(u"ble connect failed: "_s + deviceId + u", "_s + reason
                       + u", retry in %1 ms"_s.arg(m_retryDelay.count()));
    } else {
        LoggerUtils::d(u"ble connect failed again: "_s + deviceId
                       + u" x%1, retry in %2 ms"_s.arg(m_failures).arg(m_retryDelay.count()));
    }
    m_retryPending = true;
    m_retryDevice.reset();
    m_retryTimer->start(m_retryDelay, Ticker::Repeat::Once);
}

void WindowsBle2::_retry()
{
    m_retryPending = false;
    const std::optional<Record> seen = std::exchange(m_retryDevice, std::nullopt);
    if (m_connectState != NotConnected || m_availability != On)
        return;
    // The pen seen while waiting is tried now; none seen, the search goes on.
    if (seen && _mayConnect(*seen))
        _connectDevice(*seen);
    else
        checkBLE();
}

void WindowsBle2::_resetRetry()
{
    m_retryTimer->stop();
    m_retryPending = false;
    m_retryDevice.reset();
    m_retryDelay = std::chrono::milliseconds(0);
    m_failedDevice.clear();
    m_failure.clear();
    m_failures = 0;
}

void WindowsBle2::_dropPen()
{
    m_connectTimer->stop();
    if (m_central && m_connectedDevice) {
        m_central->setNotification(m_connectedDevice->deviceId, pen_protocol::kService, pen_protocol::kCharacteristic,
                                   BleNotificationMode::Disabled);
        m_central->disconnect(m_connectedDevice->deviceId);
    } else if (m_central && m_connectingDevice) {
        m_central->disconnect(m_connectingDevice->deviceId);
    }
    // The stack's report of this disconnection names a device the link no longer follows.
    m_connectedDevice.reset();
    m_connectingDevice.reset();
    _forgetConnection();
    m_connectState = NotConnected;
}

void WindowsBle2::usePen(const platform::BleScanRecord &record)
{
    LoggerUtils::d(u"ble use pen: "_s + record.name + u", "_s + record.deviceId);
    TrustedPen::remember({record.deviceId, record.name, true});
    emit trustChanged();
    m_awaitingUser = false;
    m_userSearch = false;
    _resetRetry();
    if (m_connectedDevice && m_connectedDevice->deviceId == record.deviceId)
        return;
    if (m_connectingDevice && m_connectingDevice->deviceId == record.deviceId)
        return;
    const bool hadPen = m_connectedDevice || m_connectingDevice;
    _dropPen();
    if (m_central && m_availability == On)
        _connectDevice(record);
    else if (hadPen)
        publish(m_connectState);
}

void WindowsBle2::forgetPen()
{
    LoggerUtils::d(u"ble forget pen: "_s + idOf(m_connectedDevice));
    const bool remembered = TrustedPen::load().has_value();
    TrustedPen::forget();
    m_awaitingUser = true;
    m_userSearch = false;
    _resetRetry();
    const bool hadPen = m_connectedDevice || m_connectingDevice;
    _dropPen();
    if (remembered)
        emit trustChanged();
    if (hadPen)
        publish(m_connectState);
}

std::optional<platform::BleScanRecord> WindowsBle2::connectedPen() const
{
    if (m_connectState != Connected)
        return std::nullopt;
    return m_connectedDevice;
}

void WindowsBle2::_forgetConnection()
{
    ++m_connection;
    m_frames.clear();
}

void WindowsBle2::_restart()
{
    LoggerUtils::d(u"ble restart"_s);
    dispose();
    _initBLE();
}

void WindowsBle2::dispose()
{
    _stopScanDevice();
    m_connectTimer->stop();
    m_retryTimer->stop();
    m_retryPending = false;
    m_retryDevice.reset();
    LoggerUtils::d(u"ble dispose"_s);
    if (m_central && m_connectedDevice) {
        m_central->setNotification(m_connectedDevice->deviceId, pen_protocol::kService, pen_protocol::kCharacteristic,
                                   BleNotificationMode::Disabled);
        m_central->disconnect(m_connectedDevice->deviceId);
    }
    m_connectedDevice.reset();
    m_connectingDevice.reset();
    _forgetConnection();
    m_searchOwed = false;
    if (m_central) {
        m_central->setAvailabilityHandler({});
        m_central->setScanResultHandler({});
        m_central->setConnectionHandler({});
        m_central->setValueHandler({});
    }
}

void WindowsBle2::resetScan()
{
    LoggerUtils::d(u"reset scan %1, "_s.arg(m_published) + boolText(m_scanning));
    // The user's search: a pen found now is the one the user chose, and one that failed is
    // tried at once.
    m_userSearch = true;
    m_awaitingUser = false;
    m_offered.clear();
    _resetRetry();
    if (m_published == NotConnected)
        publish(Connecting);
    if (m_scanning)
        _setScanTimer(true);
}

void WindowsBle2::_handleValue(const QString &deviceId, const QString &characteristicUuid, const QByteArray &value)
{
    LoggerUtils::d(u"ble receiver: "_s + deviceId + u", "_s + characteristicUuid);
    const bool fromPen = m_connectedDevice && m_connectedDevice->deviceId == deviceId;
    const bool penCharacteristic = characteristicUuid == pen_protocol::kCharacteristic;
    LoggerUtils::d(u"ble receiver "_s + deviceId + u": "_s + boolText(fromPen) + u", "_s + characteristicUuid + u":"_s
                   + boolText(penCharacteristic));
    if (fromPen && penCharacteristic)
        _handleReceiverData(value);
}

void WindowsBle2::_handleReceiverData(const QByteArray &value)
{
    if (std::optional<QString> scan = m_frames.take(value))
        emit scanReceived(*scan);
}

void WindowsBle2::setScanLanguage(const QString &languageId)
{
    m_frames.setLanguage(languageId);
    LoggerUtils::d(u"ble update langId:"_s + languageId);
}

QCoro::Task<bool> WindowsBle2::sendData(QString text)
{
    if (m_availability != On || m_connectState != Connected)
        co_return false;
    if (!m_connectedDevice) {
        LoggerUtils::d(u"ble send data:"_s + text + u" failed, device is NULL"_s);
        co_return false;
    }
    QPointer<WindowsBle2> self(this);
    const auto central = m_central;
    const QByteArray bytes = text.toUtf8();
    for (qsizetype offset = 0; offset < bytes.size(); offset += pen_protocol::kChunkSize) {
        // The pen may be lost between two chunks.
        if (!self || !self->m_connectedDevice) {
            LoggerUtils::d(u"ble send data '"_s + text + u"' error:device is NULL"_s);
            co_return false;
        }
        const QString deviceId = m_connectedDevice->deviceId;
        const QByteArray chunk = bytes.mid(offset, pen_protocol::kChunkSize);
        const auto written =
            co_await central->write(deviceId, pen_protocol::kService, pen_protocol::kCharacteristic, chunk);
        if (!written.ok()) {
            LoggerUtils::d(u"ble send data '"_s + text + u"' error:"_s + written.error);
            co_return false;
        }
    }
    if (!self)
        co_return false;
    LoggerUtils::d(u"ble send data:"_s + text + u" success"_s);
    co_return true;
}

void WindowsBle2::publish(ConnectionState state)
{
    m_published = state;
    if (state == Connected)
        _connectionUp();
    emit statePublished(state);
}

} // namespace scrivio
