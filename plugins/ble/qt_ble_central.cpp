#include "qt_ble_central.h"

#include "adapter_watch.h"
#include "pending.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>
#include <QLoggingCategory>
#include <QLowEnergyService>
#include <QSet>

#include <algorithm>
#include <deque>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace scrivio {

using platform::BleAvailability;
using platform::BleConnectionState;
using platform::BleNotificationMode;
using platform::BleResult;
using platform::BleScanRecord;
using platform::BleService;

namespace ble {

Q_LOGGING_CATEGORY(lcBle, "scrivio.ble")

namespace {

QString uuidText(const QBluetoothUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toLower();
}

// The address where the platform gives one; macOS gives a per-host UUID instead.
QString deviceIdOf(const QBluetoothDeviceInfo &info)
{
    if (!info.address().isNull())
        return info.address().toString();
    if (!info.deviceUuid().isNull())
        return uuidText(info.deviceUuid());
    return {};
}

QString timedOut(const QString &operation, std::chrono::milliseconds budget)
{
    return u"%1 timed out after %2 ms"_s.arg(operation).arg(budget.count());
}

bool isConnected(QLowEnergyController::ControllerState state)
{
    return state == QLowEnergyController::ConnectedState || state == QLowEnergyController::DiscoveringState
        || state == QLowEnergyController::DiscoveredState;
}

struct WriteRecord {
    QBluetoothUuid characteristic;
    QByteArray value;
    std::weak_ptr<Pending> pending;
};

struct DescriptorRecord {
    QLowEnergyDescriptor descriptor;
    std::weak_ptr<Pending> pending;
};

template<class Record>
void settle(std::deque<Record> &line, typename std::deque<Record>::iterator it, const QString &failure = {})
{
    const auto pending = it->pending.lock();
    line.erase(it);
    if (!pending)
        return;
    if (failure.isEmpty())
        pending->succeed();
    else
        pending->fail(failure);
}

} // namespace

// One service object of the latest discovery, with the writes the stack has not answered yet.
// The stack answers in the order it was asked and its error signal does not say which write
// failed, so an answer settles the oldest write of its kind. A write that timed out keeps its
// place until its late answer comes, so that answer is never taken for a later write's.
class ServiceSlot : public QObject {
public:
    explicit ServiceSlot(QObject *parent)
        : QObject(parent)
    {
    }

    void settleWrite(const QBluetoothUuid &characteristic, const QByteArray &value)
    {
        auto it = std::find_if(writes.begin(), writes.end(), [&](const WriteRecord &record) {
            return record.characteristic == characteristic && record.value == value;
        });
        if (it == writes.end())
            it = std::find_if(writes.begin(), writes.end(),
                              [&](const WriteRecord &record) { return record.characteristic == characteristic; });
        if (it != writes.end())
            settle(writes, it);
    }

    void settleDescriptorWrite(const QLowEnergyDescriptor &descriptor)
    {
        auto it = std::find_if(descriptorWrites.begin(), descriptorWrites.end(),
                               [&](const DescriptorRecord &record) { return record.descriptor == descriptor; });
        if (it != descriptorWrites.end())
            settle(descriptorWrites, it);
    }

    void onError(QLowEnergyService::ServiceError error)
    {
        switch (error) {
        case QLowEnergyService::CharacteristicWriteError:
            if (!writes.empty())
                settle(writes, writes.begin(), u"the device refused the write"_s);
            break;
        case QLowEnergyService::DescriptorWriteError:
            if (!descriptorWrites.empty())
                settle(descriptorWrites, descriptorWrites.begin(), u"the device refused the configuration"_s);
            break;
        case QLowEnergyService::OperationError:
        case QLowEnergyService::UnknownError:
            failAll(u"the Bluetooth stack refused the operation"_s);
            break;
        default:
            break;
        }
    }

    void failAll(const QString &reason)
    {
        while (!writes.empty())
            settle(writes, writes.begin(), reason);
        while (!descriptorWrites.empty())
            settle(descriptorWrites, descriptorWrites.begin(), reason);
    }

    QLowEnergyService *service = nullptr;
    std::deque<WriteRecord> writes;
    std::deque<DescriptorRecord> descriptorWrites;
};

// One device's controller, from connect until the link ends. Everything connected to the
// controller and its services uses the link (or its service slots) as context, so ending the
// link cuts them all. A controller is never reused: BlueZ's stays bound to the adapter and the
// service objects of the connection it was made for.
class Link : public QObject {
public:
    Link(QString id, QObject *parent)
        : QObject(parent)
        , deviceId(std::move(id))
    {
    }

    ServiceSlot *slotFor(const QBluetoothUuid &service) const
    {
        for (ServiceSlot *slot : services) {
            if (slot->service->serviceUuid() == service)
                return slot;
        }
        return nullptr;
    }

    void settleDiscovery(const QString &failure)
    {
        for (const auto &weak : std::exchange(discoveryWaits, {})) {
            if (const auto pending = weak.lock()) {
                if (failure.isEmpty())
                    pending->succeed();
                else
                    pending->fail(failure);
            }
        }
    }

    void failWaits(const QString &reason)
    {
        settleDiscovery(reason);
        for (ServiceSlot *slot : std::as_const(services))
            slot->failAll(reason);
        for (const auto &weak : std::exchange(waits, {})) {
            if (const auto pending = weak.lock())
                pending->fail(reason);
        }
    }

    const QString deviceId;
    QLowEnergyController *controller = nullptr;
    // The order the device listed its services in; the controller's own list is sorted by UUID.
    QList<QBluetoothUuid> serviceOrder;
    QList<ServiceSlot *> services;
    std::vector<std::weak_ptr<Pending>> discoveryWaits;
    std::vector<std::weak_ptr<Pending>> waits;
    QString lastError;
    bool everConnected = false;
    bool disconnectRequested = false;
    bool ended = false;
};

} // namespace ble

using ble::lcBle;

struct QtBleCentral::Target {
    ble::ServiceSlot *slot = nullptr;
    QLowEnergyCharacteristic characteristic;
    QString error;
};

QtBleCentral::QtBleCentral()
    : m_adapterWatch(new ble::AdapterWatch(this))
{
    QObject::connect(m_adapterWatch, &ble::AdapterWatch::adaptersChanged, this,
                     [this] { scheduleAvailabilityRefresh(true); });
    m_scanRetry.setSingleShot(true);
    QObject::connect(&m_scanRetry, &QTimer::timeout, this, [this] {
        if (m_scanWanted)
            startAgent();
    });
}

QtBleCentral::~QtBleCentral()
{
    m_scanWanted = false;
    stopAgent();
    const auto links = m_links.values();
    for (ble::Link *link : links) {
        endLink(link, u"Bluetooth client closed"_s, false);
        // A value handler may be destroying us from inside a service's signal: let the link,
        // its controller and services go from the event loop instead of from under that signal.
        link->setParent(nullptr);
    }
    if (m_local)
        m_local->disconnect(this);
}

void QtBleCentral::queueAvailabilityReport()
{
    if (std::exchange(m_initialAvailabilityReportPosted, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_initialAvailabilityReportPosted = false;
        m_availabilityHandler(refreshAvailability(false));
    });
}

void QtBleCentral::setCommandTimeout(std::chrono::milliseconds timeout)
{
    m_timeout = std::max(timeout, 0ms);
}

// --- availability ---

QCoro::Task<BleResult<BleAvailability>> QtBleCentral::availability()
{
    co_return BleResult<BleAvailability>::success(refreshAvailability(true));
}

BleAvailability QtBleCentral::refreshAvailability(bool reportChange)
{
    if (!m_local || !m_local->isValid())
        recreateLocalDevice();
    BleAvailability now = BleAvailability::Unsupported;
    if (m_local->isValid())
        now = m_local->hostMode() == QBluetoothLocalDevice::HostPoweredOff ? BleAvailability::Off : BleAvailability::On;
    m_adapterWatch->setWaitingForAdapter(now == BleAvailability::Unsupported);

    const auto before = std::exchange(m_availability, now);
    if (before && *before != now) {
        onAvailabilityChanged(now);
        if (reportChange) {
            QTimer::singleShot(0, this, [this, now] { m_availabilityHandler(now); });
        }
    }
    return now;
}

void QtBleCentral::scheduleAvailabilityRefresh(bool recreateLocalDevice)
{
    m_recreateLocalDevice = m_recreateLocalDevice || recreateLocalDevice;
    if (std::exchange(m_availabilityRefreshPosted, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_availabilityRefreshPosted = false;
        if (std::exchange(m_recreateLocalDevice, false))
            this->recreateLocalDevice();
        const auto now = refreshAvailability(true);
        // With the adapter on, try again; otherwise the scan resumes when availability turns On.
        const bool agentRunning = m_agent && m_agent->isActive();
        if (std::exchange(m_agentFailed, false) && m_scanWanted && now == BleAvailability::On && !agentRunning)
            m_scanRetry.start(1s);
    });
}

void QtBleCentral::recreateLocalDevice()
{
    if (m_local) {
        m_local->disconnect(this);
        m_local->deleteLater();
    }
    m_local = new QBluetoothLocalDevice(this);
    QObject::connect(m_local, &QBluetoothLocalDevice::hostModeStateChanged, this,
                     [this] { scheduleAvailabilityRefresh(false); });
}

void QtBleCentral::ensureAvailabilityTracked()
{
    if (!m_availability)
        refreshAvailability(false);
}

void QtBleCentral::onAvailabilityChanged(BleAvailability availability)
{
    // Controllers and the discovery agent are bound to the adapter they started on.
    const QString reason = availability == BleAvailability::Off ? u"Bluetooth is turned off"_s
        : availability == BleAvailability::Unsupported          ? u"no Bluetooth adapter"_s
                                                                : u"the Bluetooth adapter changed"_s;
    const auto links = m_links.values();
    for (ble::Link *link : links)
        endLink(link, reason);
    m_pairedCache.clear();
    if (m_scanWanted) {
        if (availability == BleAvailability::On)
            startAgent();
        else
            stopAgent();
    }
}

// --- scan ---

void QtBleCentral::startScan(const platform::BleScanFilter &filter)
{
    m_scanFilter.clear();
    for (const QString &text : filter.serviceUuids) {
        const QBluetoothUuid uuid(text);
        if (uuid.isNull())
            qCWarning(lcBle).noquote() << "scan: ignoring malformed service uuid" << text;
        else
            m_scanFilter.append(uuid);
    }
    m_scanFiltered = !filter.serviceUuids.isEmpty();
    m_scanWanted = true;
    m_pairedCache.clear();
    ensureAvailabilityTracked();
    startAgent();
}

void QtBleCentral::stopScan()
{
    m_scanWanted = false;
    stopAgent();
    m_scanQueueOrder.clear();
    m_scanQueue.clear();
}

void QtBleCentral::startAgent()
{
    stopAgent();
    auto *agent = new QBluetoothDeviceDiscoveryAgent(this);
    m_agent = agent;
    agent->setLowEnergyDiscoveryTimeout(0); // until stopped
    QObject::connect(agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, &QtBleCentral::onDeviceSeen);
    // BlueZ sends the advertised services late, with a later advertisement or scan response.
    QObject::connect(agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
                     [this](const QBluetoothDeviceInfo &info) { onDeviceSeen(info); });
    QObject::connect(agent, &QBluetoothDeviceDiscoveryAgent::finished, this, &QtBleCentral::onAgentStopped);
    QObject::connect(agent, &QBluetoothDeviceDiscoveryAgent::canceled, this, &QtBleCentral::onAgentStopped);
    QObject::connect(agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this, &QtBleCentral::onAgentError);
    agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void QtBleCentral::stopAgent()
{
    m_scanRetry.stop();
    QBluetoothDeviceDiscoveryAgent *agent = m_agent;
    m_agent = nullptr;
    if (!agent)
        return;
    agent->disconnect(this);
    agent->stop();
    agent->deleteLater();
}

void QtBleCentral::onAgentStopped()
{
    if (m_scanWanted)
        m_scanRetry.start(500ms);
}

void QtBleCentral::onAgentError()
{
    if (!m_scanWanted)
        return;
    qCWarning(lcBle).noquote() << "scan: discovery stopped:" << (m_agent ? m_agent->errorString() : QString());
    // Decided from the event loop: by then the local device has heard of what stopped the
    // agent too (an adapter that went away, say).
    m_agentFailed = true;
    scheduleAvailabilityRefresh(false);
}

void QtBleCentral::onDeviceSeen(const QBluetoothDeviceInfo &info)
{
    if (!m_scanWanted)
        return;
    if (m_scanFiltered) {
        const auto advertised = info.serviceUuids();
        const bool wanted = std::any_of(advertised.begin(), advertised.end(),
                                        [this](const QBluetoothUuid &uuid) { return m_scanFilter.contains(uuid); });
        if (!wanted)
            return;
    }
    const QString id = ble::deviceIdOf(info);
    if (id.isEmpty())
        return;
    m_seen.insert(id, info);
    // Qt may announce one sighting twice (discovered and updated): one report per turn of the loop.
    if (!m_scanQueue.contains(id))
        m_scanQueueOrder.append(id);
    m_scanQueue.insert(id, info);
    if (!std::exchange(m_scanFlushPosted, true))
        QTimer::singleShot(0, this, &QtBleCentral::flushScanReports);
}

void QtBleCentral::flushScanReports()
{
    m_scanFlushPosted = false;
    const auto order = std::exchange(m_scanQueueOrder, {});
    const auto infos = std::exchange(m_scanQueue, {});
    const QPointer<QtBleCentral> self(this);
    for (const QString &id : order) {
        if (!self || !m_scanWanted || !m_scanResultHandler)
            return;
        const QBluetoothDeviceInfo info = infos.value(id);
        const BleScanRecord record{id, info.name(), isPaired(id, info)};
        m_scanResultHandler(record);
    }
}

bool QtBleCentral::isPaired(const QString &deviceId, const QBluetoothDeviceInfo &info)
{
    if (info.address().isNull())
        return false;
    if (const auto it = m_pairedCache.constFind(deviceId); it != m_pairedCache.constEnd())
        return *it;
    // On BlueZ every query walks all known devices over D-Bus: once per device and scan.
    if (!m_local || !m_local->isValid())
        recreateLocalDevice();
    const bool paired = m_local->isValid() && m_local->pairingStatus(info.address()) != QBluetoothLocalDevice::Unpaired;
    m_pairedCache.insert(deviceId, paired);
    return paired;
}

// --- connections ---

ble::Link *QtBleCentral::liveLink(const QString &deviceId) const
{
    ble::Link *link = m_links.value(deviceId);
    return link && !link->ended ? link : nullptr;
}

QCoro::Task<BleResult<BleConnectionState>> QtBleCentral::connectionState(const QString &deviceId)
{
    auto state = BleConnectionState::Disconnected;
    if (ble::Link *link = liveLink(deviceId)) {
        switch (link->controller->state()) {
        case QLowEnergyController::ConnectingState:
            state = BleConnectionState::Connecting;
            break;
        case QLowEnergyController::ConnectedState:
        case QLowEnergyController::DiscoveringState:
        case QLowEnergyController::DiscoveredState:
            state = BleConnectionState::Connected;
            break;
        case QLowEnergyController::ClosingState:
            state = BleConnectionState::Disconnecting;
            break;
        default:
            break;
        }
    }
    co_return BleResult<BleConnectionState>::success(state);
}

void QtBleCentral::connect(const QString &deviceId)
{
    if (ble::Link *link = liveLink(deviceId)) {
        const auto state = link->controller->state();
        if (state == QLowEnergyController::ConnectingState)
            return;
        if (ble::isConnected(state)) {
            reportConnection(deviceId, true, {});
            return;
        }
        // A link still closing belongs to an earlier attempt: it ends silently, or its "not
        // connected" would arrive after this attempt began and be taken for its outcome.
        endLink(link, {}, false);
    }
    const auto seen = m_seen.constFind(deviceId);
    if (seen == m_seen.constEnd()) {
        reportConnection(deviceId, false, u"connect failed: %1 was not found by a scan"_s.arg(deviceId));
        return;
    }
    ensureAvailabilityTracked();
    auto *link = new ble::Link(deviceId, this);
    link->controller = QLowEnergyController::createCentral(*seen, link);
    wireController(link);
    m_links.insert(deviceId, link);
    // Failures known at once (no adapter, powered off, device unknown to the stack) are
    // signalled from inside this call; the link then ends through onLinkError.
    link->controller->connectToDevice();
}

void QtBleCentral::disconnect(const QString &deviceId)
{
    ble::Link *link = liveLink(deviceId);
    if (!link)
        return;
    if (link->controller->state() == QLowEnergyController::UnconnectedState) {
        endLink(link, {});
        return;
    }
    link->disconnectRequested = true;
    QTimer::singleShot(m_timeout, link, [this, link, failure = ble::timedOut(u"disconnect"_s, m_timeout)] {
        if (!link->ended)
            endLink(link, failure);
    });
    link->controller->disconnectFromDevice();
}

void QtBleCentral::wireController(ble::Link *link)
{
    QLowEnergyController *controller = link->controller;
    QObject::connect(controller, &QLowEnergyController::connected, link, [this, link] {
        if (link->ended)
            return;
        link->everConnected = true;
        link->lastError.clear();
        reportConnection(link->deviceId, true, {});
    });
    QObject::connect(controller, &QLowEnergyController::errorOccurred, link,
                     [this, link](QLowEnergyController::Error error) {
                         if (!link->ended)
                             onLinkError(link, error);
                     });
    QObject::connect(controller, &QLowEnergyController::stateChanged, link,
                     [this, link](QLowEnergyController::ControllerState state) {
                         if (!link->ended)
                             onLinkState(link, state);
                     });
    QObject::connect(controller, &QLowEnergyController::serviceDiscovered, link, [link](const QBluetoothUuid &uuid) {
        if (!link->serviceOrder.contains(uuid))
            link->serviceOrder.append(uuid);
    });
    QObject::connect(controller, &QLowEnergyController::discoveryFinished, link, [link] {
        if (!link->ended)
            link->settleDiscovery({});
    });
}

void QtBleCentral::onLinkError(ble::Link *link, QLowEnergyController::Error error)
{
    link->lastError = link->controller->errorString();
    if (link->lastError.isEmpty())
        link->lastError = u"Bluetooth error %1"_s.arg(int(error));
    switch (link->controller->state()) {
    case QLowEnergyController::UnconnectedState:
        // The attempt failed before it started; no state change follows.
        endLink(link, link->lastError);
        break;
    case QLowEnergyController::DiscoveringState:
        link->settleDiscovery(u"service discovery failed: "_s + link->lastError);
        break;
    default:
        break; // the state change that follows ends the link
    }
}

void QtBleCentral::onLinkState(ble::Link *link, QLowEnergyController::ControllerState state)
{
    if (state == QLowEnergyController::DiscoveredState) {
        link->settleDiscovery({});
    } else if (state == QLowEnergyController::UnconnectedState) {
        QString error;
        if (!link->disconnectRequested) {
            error = !link->lastError.isEmpty() ? link->lastError
                : link->everConnected          ? u"connection lost"_s
                                               : u"connection failed"_s;
        }
        endLink(link, error);
    }
}

void QtBleCentral::endLink(ble::Link *link, const QString &error, bool report)
{
    if (link->ended)
        return;
    link->ended = true;
    if (m_links.value(link->deviceId) == link)
        m_links.remove(link->deviceId);
    link->failWaits(error.isEmpty() ? u"disconnected"_s : error);
    // Deleting the controller disconnects it if it is still connected or connecting.
    link->deleteLater();
    if (report)
        reportConnection(link->deviceId, false, error);
}

void QtBleCentral::reportConnection(const QString &deviceId, bool connected, const QString &error)
{
    QTimer::singleShot(0, this,
                       [this, deviceId, connected, error] { m_connectionHandler(deviceId, connected, error); });
}

// --- services ---

QCoro::Task<BleResult<QList<BleService>>> QtBleCentral::discoverServices(const QString &deviceId)
{
    return discover(deviceId);
}

QCoro::Task<BleResult<QList<BleService>>> QtBleCentral::discover(QString deviceId)
{
    using Result = BleResult<QList<BleService>>;
    const QDeadlineTimer deadline(m_timeout);
    const QString failure = ble::timedOut(u"service discovery"_s, m_timeout);
    const QPointer<QtBleCentral> self(this);
    ble::Link *link = liveLink(deviceId);
    if (!link || !ble::isConnected(link->controller->state()))
        co_return Result::failure(u"service discovery failed: %1 is not connected"_s.arg(deviceId));
    const QPointer<ble::Link> guard(link);
    auto alive = [&] { return self && guard && !guard->ended; };

    // The controller lists the services once per connection; later calls reuse that list.
    if (link->controller->state() != QLowEnergyController::DiscoveredState) {
        auto listed = std::make_shared<ble::Pending>();
        link->discoveryWaits.push_back(listed);
        armTimeout(listed, deadline, failure);
        if (link->controller->state() == QLowEnergyController::ConnectedState) {
            link->serviceOrder.clear();
            link->controller->discoverServices();
        }
        const auto outcome = co_await *listed;
        if (!outcome.ok())
            co_return Result::failure(outcome.error);
        if (!alive())
            co_return Result::failure(u"service discovery failed: disconnected"_s);
    }

    // Fresh service objects every time: those of an earlier discovery may have been invalidated.
    renewServices(link);
    auto details = std::make_shared<ble::Pending>();
    std::erase_if(link->waits, [](const std::weak_ptr<ble::Pending> &wait) { return wait.expired(); });
    link->waits.push_back(details);
    armTimeout(details, deadline, failure);
    // Each service ends its detail discovery on its own, and one that fails does not fail the
    // others: Windows, say, keeps some services (GAP, GATT, HID) to itself. A lost link ends
    // them all, and is told apart after the wait.
    auto unfinished = std::make_shared<QSet<const ble::ServiceSlot *>>();
    auto failures = std::make_shared<QHash<const ble::ServiceSlot *, QString>>();
    const auto finish = [details, unfinished, failures](const ble::ServiceSlot *slot, const QString &error) {
        if (!unfinished->remove(slot))
            return;
        if (!error.isEmpty())
            failures->insert(slot, error);
        if (unfinished->isEmpty())
            details->succeed();
    };
    QObject scope;
    for (ble::ServiceSlot *slot : std::as_const(link->services)) {
        if (slot->service->state() == QLowEnergyService::RemoteServiceDiscovered)
            continue;
        unfinished->insert(slot);
        QObject::connect(slot->service, &QLowEnergyService::stateChanged, &scope,
                         [finish, slot](QLowEnergyService::ServiceState state) {
                             if (state == QLowEnergyService::RemoteServiceDiscovered)
                                 finish(slot, {});
                             else if (state == QLowEnergyService::InvalidService)
                                 finish(slot, u"the service went away"_s);
                             else if (state == QLowEnergyService::RemoteService) // back: it failed
                                 finish(slot, u"its details could not be discovered"_s);
                         });
        QObject::connect(slot->service, &QLowEnergyService::errorOccurred, &scope,
                         [finish, slot](QLowEnergyService::ServiceError error) {
                             if (error == QLowEnergyService::OperationError || error == QLowEnergyService::UnknownError)
                                 finish(slot, u"Bluetooth error %1"_s.arg(int(error)));
                         });
        // A discovery started meanwhile replaces these service objects.
        QObject::connect(slot, &QObject::destroyed, &scope,
                         [details] { details->fail(u"service discovery failed: started again"_s); });
    }
    if (unfinished->isEmpty())
        details->succeed();
    const auto discovering = link->services;
    for (ble::ServiceSlot *slot : discovering) {
        if (slot->service->state() == QLowEnergyService::RemoteService)
            slot->service->discoverDetails();
    }
    const auto outcome = co_await *details;
    if (!outcome.ok())
        co_return Result::failure(outcome.error);
    if (!alive())
        co_return Result::failure(u"service discovery failed: disconnected"_s);

    QList<BleService> services;
    for (const ble::ServiceSlot *slot : std::as_const(guard->services)) {
        // A service that failed is listed with its error and without characteristics.
        BleService service{ble::uuidText(slot->service->serviceUuid()), {}, failures->value(slot)};
        if (service.error.isEmpty()) {
            const auto characteristics = slot->service->characteristics();
            for (const QLowEnergyCharacteristic &characteristic : characteristics)
                service.characteristics.append({ble::uuidText(characteristic.uuid())});
        }
        services.append(std::move(service));
    }
    co_return Result::success(std::move(services));
}

void QtBleCentral::renewServices(ble::Link *link)
{
    for (ble::ServiceSlot *slot : std::exchange(link->services, {})) {
        slot->failAll(u"the services were discovered again"_s);
        delete slot;
    }
    QList<QBluetoothUuid> order = link->serviceOrder;
    const auto listed = link->controller->services();
    for (const QBluetoothUuid &uuid : listed) {
        if (!order.contains(uuid))
            order.append(uuid);
    }
    for (const QBluetoothUuid &uuid : std::as_const(order)) {
        auto *slot = new ble::ServiceSlot(link);
        slot->service = link->controller->createServiceObject(uuid, slot);
        if (!slot->service) {
            delete slot;
            continue;
        }
        QObject::connect(slot->service, &QLowEnergyService::characteristicChanged, slot,
                         [this, link](const QLowEnergyCharacteristic &characteristic, const QByteArray &value) {
                             if (link->ended)
                                 return;
                             m_valueHandler(link->deviceId, ble::uuidText(characteristic.uuid()), value);
                         });
        QObject::connect(slot->service, &QLowEnergyService::characteristicWritten, slot,
                         [slot](const QLowEnergyCharacteristic &characteristic, const QByteArray &value) {
                             slot->settleWrite(characteristic.uuid(), value);
                         });
        QObject::connect(slot->service, &QLowEnergyService::descriptorWritten, slot,
                         [slot](const QLowEnergyDescriptor &descriptor) { slot->settleDescriptorWrite(descriptor); });
        QObject::connect(slot->service, &QLowEnergyService::errorOccurred, slot,
                         [slot](QLowEnergyService::ServiceError error) { slot->onError(error); });
        link->services.append(slot);
    }
}

QtBleCentral::Target QtBleCentral::findCharacteristic(const QString &deviceId, const QString &serviceUuid,
                                                      const QString &characteristicUuid) const
{
    Target target;
    ble::Link *link = liveLink(deviceId);
    if (!link || !ble::isConnected(link->controller->state())) {
        target.error = u"%1 is not connected"_s.arg(deviceId);
        return target;
    }
    const QBluetoothUuid service(serviceUuid);
    const QBluetoothUuid characteristic(characteristicUuid);
    target.slot = link->slotFor(service);
    if (service.isNull() || !target.slot) {
        target.error = u"service %1 was not discovered"_s.arg(serviceUuid);
    } else if (target.slot->service->state() != QLowEnergyService::RemoteServiceDiscovered) {
        target.error = u"service %1 is not ready"_s.arg(serviceUuid);
    } else {
        target.characteristic = target.slot->service->characteristic(characteristic);
        if (characteristic.isNull() || !target.characteristic.isValid())
            target.error = u"characteristic %1 not found in service %2"_s.arg(characteristicUuid, serviceUuid);
    }
    return target;
}

void QtBleCentral::setNotification(const QString &deviceId, const QString &serviceUuid,
                                   const QString &characteristicUuid, BleNotificationMode mode)
{
    switchNotification(deviceId, serviceUuid, characteristicUuid, mode);
}

QCoro::Task<> QtBleCentral::switchNotification(QString deviceId, QString serviceUuid, QString characteristicUuid,
                                               BleNotificationMode mode)
{
    const QDeadlineTimer deadline(m_timeout);
    const QString failure = ble::timedOut(u"notification switch"_s, m_timeout);
    Target target = findCharacteristic(deviceId, serviceUuid, characteristicUuid);
    QLowEnergyDescriptor configuration;
    if (target.error.isEmpty()) {
        configuration =
            target.characteristic.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration);
        if (!configuration.isValid())
            target.error = u"characteristic %1 has no client configuration"_s.arg(characteristicUuid);
    }
    if (!target.error.isEmpty()) {
        qCWarning(lcBle).noquote() << "set notification failed:" << target.error;
        co_return;
    }
    auto pending = std::make_shared<ble::Pending>();
    target.slot->descriptorWrites.push_back({configuration, pending});
    armTimeout(pending, deadline, failure);
    target.slot->service->writeDescriptor(configuration,
                                          mode == BleNotificationMode::Notification
                                              ? QLowEnergyCharacteristic::CCCDEnableNotification
                                              : QLowEnergyCharacteristic::CCCDDisable);
    const auto outcome = co_await *pending;
    if (!outcome.ok())
        qCWarning(lcBle).noquote() << "set notification failed:" << deviceId << characteristicUuid << outcome.error;
}

QCoro::Task<BleResult<>> QtBleCentral::write(const QString &deviceId, const QString &serviceUuid,
                                             const QString &characteristicUuid, const QByteArray &value)
{
    return writeValue(deviceId, serviceUuid, characteristicUuid, value);
}

QCoro::Task<BleResult<>> QtBleCentral::writeValue(QString deviceId, QString serviceUuid, QString characteristicUuid,
                                                  QByteArray value)
{
    const QDeadlineTimer deadline(m_timeout);
    const QString failure = ble::timedOut(u"write"_s, m_timeout);
    const Target target = findCharacteristic(deviceId, serviceUuid, characteristicUuid);
    if (!target.error.isEmpty())
        co_return BleResult<>::failure(u"write failed: "_s + target.error);
    auto pending = std::make_shared<ble::Pending>();
    target.slot->writes.push_back({target.characteristic.uuid(), value, pending});
    armTimeout(pending, deadline, failure);
    // A refusal arrives as the service's errorOccurred, never as characteristicWritten.
    target.slot->service->writeCharacteristic(target.characteristic, value, QLowEnergyService::WriteWithResponse);
    auto outcome = co_await *pending;
    if (!outcome.ok() && !outcome.error.startsWith(u"write"_s))
        outcome.error.prepend(u"write failed: "_s);
    co_return outcome;
}

void QtBleCentral::armTimeout(const std::shared_ptr<ble::Pending> &pending, QDeadlineTimer deadline,
                              const QString &failure)
{
    const auto left = std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0));
    QTimer::singleShot(left, this, [weak = std::weak_ptr(pending), failure] {
        if (const auto alive = weak.lock())
            alive->fail(failure);
    });
}

} // namespace scrivio
