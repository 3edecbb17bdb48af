#pragma once

#include <QFont>
#include <QString>

#include <optional>

namespace scrivio {

// The font asset an exported PDF is set in, by the pen's recognition language.
QString pdfFontAsset(const QString &languageId);

// The font in that asset, loaded once from the asset's bytes and matched by family, weight
// and style, so that an installed font of the same family cannot stand in for it; nothing
// when the asset is missing or no font.
std::optional<QFont> loadPdfFont(const QString &asset, QString *error);

} // namespace scrivio
