#include "qt_permissions.h"

#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QPermissions>
#include <QPointer>
#include <QTimer>
#endif

namespace scrivio {

using platform::Permission;
using platform::PermissionStatus;

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
namespace {

PermissionStatus statusOf(Qt::PermissionStatus status)
{
    switch (status) {
    case Qt::PermissionStatus::Granted:
        return PermissionStatus::Granted;
    case Qt::PermissionStatus::Denied:
        return PermissionStatus::Denied;
    case Qt::PermissionStatus::Undetermined:
        break;
    }
    return PermissionStatus::Denied;
}

// On Windows Qt has no permission backend: both permissions answer Granted, whatever the
// location setting, and Bluetooth LE scanning there needs no location access.
QPermission permissionOf(Permission permission)
{
    if (permission == Permission::Location)
        return QLocationPermission();
    return QBluetoothPermission();
}

// Completes once the platform has answered a request.
class PendingRequest : public QObject {
    Q_OBJECT
signals:
    void answered(Qt::PermissionStatus status);
};

} // namespace

QCoro::Task<PermissionStatus> QtPermissions::status(Permission permission)
{
    co_return statusOf(qApp->checkPermission(permissionOf(permission)));
}

QCoro::Task<QList<PermissionStatus>> QtPermissions::request(QList<Permission> permissions)
{
    QList<PermissionStatus> answers;
    for (Permission permission : permissions) {
        const QPermission asked = permissionOf(permission);
        if (qApp->checkPermission(asked) != Qt::PermissionStatus::Undetermined) {
            answers.append(statusOf(qApp->checkPermission(asked)));
            continue;
        }
        auto *pending = new PendingRequest;
        qApp->requestPermission(asked, pending,
                                [pending](const QPermission &answer) { emit pending->answered(answer.status()); });
        const Qt::PermissionStatus status = co_await qCoro(pending, &PendingRequest::answered);
        pending->deleteLater();
        answers.append(statusOf(status));
    }
    co_return answers;
}
#else
QCoro::Task<PermissionStatus> QtPermissions::status(Permission)
{
    co_return PermissionStatus::Granted;
}

QCoro::Task<QList<PermissionStatus>> QtPermissions::request(QList<Permission> permissions)
{
    co_return QList<PermissionStatus>(permissions.size(), PermissionStatus::Granted);
}
#endif

} // namespace scrivio

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include "qt_permissions.moc"
#endif
