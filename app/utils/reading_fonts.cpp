/*
 * Reads the bundled font files through the asset service and registers their bytes with Qt,
 * collecting the family names Qt reports for them.
 */
#include "reading_fonts.h"

#include "scrivio/platform/asset_bundle.h"
#include "scrivio/service_registry.h"
#include "utils/logger_utils.h"

#include <QFontDatabase>

using namespace Qt::StringLiterals;

namespace scrivio {

QStringList addReadingFonts()
{
    static const QString kFiles[] = {u"assets/font/reading/OpenDyslexic-Regular.otf"_s,
                                     u"assets/font/reading/Andika-Regular.ttf"_s};
    const auto assets = ServiceRegistry::instance().get<platform::AssetBundle>();
    QStringList families;
    for (const QString &file : kFiles) {
        const auto data = assets ? assets->load(file) : std::nullopt;
        // A missing service, a missing file and bytes Qt cannot use all end as -1, so one check
        // covers the three.
        const int id = data ? QFontDatabase::addApplicationFontFromData(*data) : -1;
        if (id < 0) {
            LoggerUtils::d(u"reading font missing: "_s + file);
            continue;
        }
        families += QFontDatabase::applicationFontFamilies(id);
    }
    return families;
}

} // namespace scrivio
