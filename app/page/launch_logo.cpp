#include "launch_logo.h"

#include "my_home_page.h"
#include "scrivio/platform/asset_bundle.h"
#include "scrivio/service_registry.h"

#include <QImage>

#include <future>
#include <memory>
#include <utility>

namespace scrivio::launch_logo {

namespace {

std::future<QImage> &pending()
{
    static std::future<QImage> decoding;
    return decoding;
}

QImage decode(const std::shared_ptr<platform::AssetBundle> &assets)
{
    if (!assets)
        return {};
    const auto bytes = assets->load(QString::fromLatin1(MyHomePage::kLogoAsset));
    return bytes ? QImage::fromData(*bytes, "PNG") : QImage();
}

} // namespace

void startDecoding()
{
    // The bundle is taken here, on the main thread; the worker only reads its file.
    pending() = std::async(std::launch::async, decode, ServiceRegistry::instance().get<platform::AssetBundle>());
}

QPixmap take()
{
    QImage image =
        pending().valid() ? pending().get() : decode(ServiceRegistry::instance().get<platform::AssetBundle>());
    // Moved in: an opaque image becomes the pixmap without a copy of its pixels.
    return QPixmap::fromImage(std::move(image));
}

} // namespace scrivio::launch_logo
