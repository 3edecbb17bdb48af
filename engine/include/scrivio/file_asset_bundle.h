#pragma once

#include "scrivio/platform/asset_bundle.h"
#include "scrivio_engine.h"

namespace scrivio {

// Assets as files below the project's assets folder.
class SCRIVIO_ENGINE_API FileAssetBundle : public platform::AssetBundle {
public:
    explicit FileAssetBundle(QString root);

    QString filePath(const QString &key) const override;
    std::optional<QByteArray> load(const QString &key) const override;

private:
    QString m_root;
};

} // namespace scrivio
