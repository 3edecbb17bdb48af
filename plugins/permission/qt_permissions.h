#pragma once

#include "scrivio/platform/permissions.h"

namespace scrivio {

// Runtime permissions through Qt's permission API where Qt has one (6.5 and later). Older Qt
// desktop builds have no such API: a desktop program there holds these permissions, and they
// are answered as granted.
class QtPermissions : public platform::Permissions {
public:
    QCoro::Task<platform::PermissionStatus> status(platform::Permission permission) override;
    QCoro::Task<QList<platform::PermissionStatus>> request(QList<platform::Permission> permissions) override;
};

} // namespace scrivio
