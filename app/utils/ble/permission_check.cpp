#include "permission_check.h"

#include "l10n/s.h"
#include "scrivio/platform/permissions.h"
#include "scrivio/service_registry.h"
#include "utils/ui_utils.h"

namespace scrivio {

QCoro::Task<bool> permissionsForBluetooth()
{
    using platform::Permission;
    using platform::PermissionStatus;
    if (const auto permissions = ServiceRegistry::instance().get<platform::Permissions>()) {
        bool granted = co_await permissions->status(Permission::Location) == PermissionStatus::Granted;
        if (granted)
            granted = co_await permissions->status(Permission::Bluetooth) == PermissionStatus::Granted;
        if (!granted) {
            const QList<Permission> both{Permission::Location, Permission::Bluetooth};
            const auto answers = co_await permissions->request(both);
            if (answers.contains(PermissionStatus::Denied)) {
                UIUtils::showToast(S::current().hint_please_turn_on_location());
                co_return false;
            }
        }
    }
    co_return true;
}

} // namespace scrivio
