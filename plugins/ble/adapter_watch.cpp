#include "adapter_watch.h"

#ifdef SCRIVIO_BLE_BLUEZ
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#else
#include <QBluetoothLocalDevice>
#endif

using namespace Qt::StringLiterals;

namespace scrivio::ble {

#ifdef SCRIVIO_BLE_BLUEZ

namespace {
const auto kBluez = u"org.bluez"_s;
const auto kAdapterInterface = u"org.bluez.Adapter1"_s;
const auto kObjectManager = u"org.freedesktop.DBus.ObjectManager"_s;
} // namespace

AdapterWatch::AdapterWatch(QObject *parent)
    : QObject(parent)
{
    auto bus = QDBusConnection::systemBus();
    bus.connect(kBluez, u"/"_s, kObjectManager, u"InterfacesAdded"_s, this, SLOT(onInterfacesAdded(QDBusMessage)));
    bus.connect(kBluez, u"/"_s, kObjectManager, u"InterfacesRemoved"_s, this, SLOT(onInterfacesRemoved(QDBusMessage)));
    // bluetoothd restarting takes every adapter with it and brings them back.
    auto *daemon = new QDBusServiceWatcher(kBluez, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(daemon, &QDBusServiceWatcher::serviceOwnerChanged, this, &AdapterWatch::adaptersChanged);
}

void AdapterWatch::setWaitingForAdapter(bool)
{
}

void AdapterWatch::onInterfacesAdded(const QDBusMessage &message)
{
    // (object path, {interface: {property: value}})
    const auto interfaces = message.arguments().value(1).value<QDBusArgument>();
    bool adapter = false;
    interfaces.beginMap();
    while (!interfaces.atEnd()) {
        QString name;
        QVariantMap properties;
        interfaces.beginMapEntry();
        interfaces >> name >> properties;
        interfaces.endMapEntry();
        adapter = adapter || name == kAdapterInterface;
    }
    interfaces.endMap();
    if (adapter)
        emit adaptersChanged();
}

void AdapterWatch::onInterfacesRemoved(const QDBusMessage &message)
{
    // (object path, [interface])
    if (message.arguments().value(1).toStringList().contains(kAdapterInterface))
        emit adaptersChanged();
}

#else

AdapterWatch::AdapterWatch(QObject *parent)
    : QObject(parent)
{
    m_poll.setInterval(std::chrono::seconds(3));
    connect(&m_poll, &QTimer::timeout, this, [this] {
        if (!QBluetoothLocalDevice::allDevices().isEmpty())
            emit adaptersChanged();
    });
}

void AdapterWatch::setWaitingForAdapter(bool waiting)
{
    if (!waiting)
        m_poll.stop();
    else if (!m_poll.isActive())
        m_poll.start();
}

#endif

} // namespace scrivio::ble
