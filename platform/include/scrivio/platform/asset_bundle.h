#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace scrivio::platform {

// The assets shipped with the app, addressed by keys such as "assets/images/x.png".
class AssetBundle {
public:
    static constexpr const char *kServiceName = "scrivio.asset_bundle";

    virtual ~AssetBundle() = default;

    // The file that holds the asset (it may not exist).
    virtual QString filePath(const QString &key) const = 0;

    // The asset's bytes, or nothing when it cannot be read.
    virtual std::optional<QByteArray> load(const QString &key) const = 0;
};

} // namespace scrivio::platform
