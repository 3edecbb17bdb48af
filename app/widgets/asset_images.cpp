#include "asset_images.h"

#include "scrivio/platform/asset_bundle.h"
#include "scrivio/service_registry.h"
#include "utils/logger_utils.h"

#include <QPixmapCache>

using namespace Qt::StringLiterals;

namespace scrivio {

QPixmap assetPixmap(const QString &key, QSize logicalSize)
{
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = loadAssetPixmap(key, logicalSize);
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap loadAssetPixmap(const QString &key, QSize logicalSize)
{
    QPixmap pixmap;
    const auto assets = ServiceRegistry::instance().get<platform::AssetBundle>();
    const auto bytes = assets ? assets->load(key) : std::nullopt;
    if (!bytes || !pixmap.loadFromData(*bytes)) {
        LoggerUtils::d(u"load image failed: "_s + key);
        return {};
    }
    if (logicalSize.width() > 0)
        pixmap.setDevicePixelRatio(qreal(pixmap.width()) / logicalSize.width());
    return pixmap;
}

} // namespace scrivio
