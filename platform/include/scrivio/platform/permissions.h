#pragma once

#include <QCoro/QCoroTask>
#include <QList>

namespace scrivio::platform {

enum class Permission { Location, Bluetooth };

// Denied: the user said no this time; the other refusals (for good, or by policy) are told
// apart because the program reacts to a plain "denied" only.
enum class PermissionStatus { Granted, Denied, PermanentlyDenied, Restricted };

// The runtime permissions the pen link needs.
class Permissions {
public:
    static constexpr const char *kServiceName = "scrivio.permissions";

    virtual ~Permissions() = default;

    virtual QCoro::Task<PermissionStatus> status(Permission permission) = 0;
    // Asks for all of them at once; the answers come in the same order.
    virtual QCoro::Task<QList<PermissionStatus>> request(QList<Permission> permissions) = 0;
};

} // namespace scrivio::platform
