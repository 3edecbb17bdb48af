#pragma once

#include <QObject>
#include <QTimer>

#ifdef SCRIVIO_BLE_BLUEZ
#include <QDBusMessage>
#endif

namespace scrivio::ble {

// Says when Bluetooth adapters may have come or gone. A QBluetoothLocalDevice created while
// there was no adapter stays invalid for good, and one whose adapter went away says nothing,
// so the central recreates its local device when this fires.
class AdapterWatch : public QObject {
    Q_OBJECT
public:
    explicit AdapterWatch(QObject *parent = nullptr);

    // Where the platform cannot report adapter changes, look for one while there is none.
    void setWaitingForAdapter(bool waiting);

signals:
    void adaptersChanged();

#ifdef SCRIVIO_BLE_BLUEZ
private slots:
    void onInterfacesAdded(const QDBusMessage &message);
    void onInterfacesRemoved(const QDBusMessage &message);
#else
private:
    QTimer m_poll;
#endif
};

} // namespace scrivio::ble
