#include "pdf_fonts.h"

#include "scrivio/platform/asset_bundle.h"
#include "scrivio/service_registry.h"

#include <QFontDatabase>
#include <QHash>
#include <QRawFont>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {
const QString kKoreanAsset = u"assets/font/NanumGothic-Regular.ttf"_s;
const QString kCjkAsset = u"assets/font/AlibabaPuHuiTi-3-35-Thin.ttf"_s;
const QString kLatinAsset = u"assets/font/Roboto-Black.ttf"_s;
} // namespace

QString pdfFontAsset(const QString &languageId)
{
    if (languageId == u"ko-KR"_s)
        return kKoreanAsset;
    static const QStringList cjk = {u"zh-CN"_s, u"zh-TW"_s, u"zh-HK"_s, u"ja-JP"_s};
    if (cjk.contains(languageId))
        return kCjkAsset;
    return kLatinAsset;
}

QStringList pdfFallbackAssets(const QString &asset)
{
    if (asset == kLatinAsset)
        return {kCjkAsset, kKoreanAsset};
    return {};
}

std::optional<QFont> loadPdfFont(const QString &asset, QString *error)
{
    static QHash<QString, QFont> loaded;
    if (const auto found = loaded.constFind(asset); found != loaded.cend())
        return *found;
    const auto assets = ServiceRegistry::instance().get<platform::AssetBundle>();
    const auto bytes = assets ? assets->load(asset) : std::nullopt;
    if (!bytes) {
        *error = u"cannot read the font "_s + asset;
        return std::nullopt;
    }
    const QRawFont raw(*bytes, 12);
    const int id = QFontDatabase::addApplicationFontFromData(*bytes);
    if (id < 0 || !raw.isValid()) {
        *error = asset + u" is no font"_s;
        return std::nullopt;
    }
    QFont font(raw.familyName());
    font.setStyleName(raw.styleName());
    font.setWeight(QFont::Weight(raw.weight()));
    font.setStyle(raw.style());
    loaded.insert(asset, font);
    return font;
}

} // namespace scrivio
