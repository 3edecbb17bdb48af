#include "asset_images.h"

#include "scrivio/platform/asset_bundle.h"
#include "scrivio/service_registry.h"
#include "utils/logger_utils.h"

#include "theme/app_theme.h"

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmapCache>

#include <algorithm>
#include <cstdlib>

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

QPixmap themedPixmap(const QPixmap &image, Ink ink)
{
    const ThemeColors &light = themeColors(ColorTheme::light);
    const ThemeColors &shown = appColors();
    if (image.isNull() || shown.ownLook)
        return image;
    const QColor from = light.*ink;
    const QColor to = shown.*ink;
    // How much ink a pixel holds, from the channel that sets the ink furthest from white.
    const int channels[] = {from.red(), from.green(), from.blue()};
    const int strongest = int(std::distance(
        channels, std::max_element(channels, channels + 3, [](int a, int b) { return 255 - a < 255 - b; })));
    const int inkDepth = std::max(1, 255 - channels[strongest]);
    QImage pixels = image.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(pixels.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb pixel = line[x];
            const int values[] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
            const int depth = std::clamp(255 - values[strongest], 0, inkDepth);
            const int alpha = qAlpha(pixel) * depth / inkDepth;
            line[x] = qRgba(to.red(), to.green(), to.blue(), alpha);
        }
    }
    QPixmap themed = QPixmap::fromImage(pixels);
    themed.setDevicePixelRatio(image.devicePixelRatio());
    return themed;
}

QPixmap themedAssetPixmap(const QString &key, QSize logicalSize, Ink ink)
{
    const QPixmap image = assetPixmap(key, logicalSize);
    const QString themedKey = key + u'@' + (appColors().*ink).name() + u'@' + appColors().window.name();
    QPixmap themed;
    if (QPixmapCache::find(themedKey, &themed))
        return themed;
    themed = themedPixmap(image, ink);
    QPixmapCache::insert(themedKey, themed);
    return themed;
}

void setThemedIcon(QAbstractButton *button, const QString &key, QSize logicalSize, Ink ink)
{
    followTheme(button, [=] { button->setIcon(QIcon(themedAssetPixmap(key, logicalSize, ink))); });
}

void setThemedPixmap(QLabel *label, const QString &key, QSize logicalSize, Ink ink)
{
    followTheme(label, [=] { label->setPixmap(themedAssetPixmap(key, logicalSize, ink)); });
}

} // namespace scrivio
