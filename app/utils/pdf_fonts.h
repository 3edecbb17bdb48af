#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

namespace scrivio {

// The font asset an exported PDF is set in, by the pen's recognition language.
QString pdfFontAsset(const QString &languageId);

// The font assets for the characters the font in asset lacks, in the order they are tried:
// the Latin font falls back to the Chinese and Japanese font and then the Korean one, each
// prepared so that its text reads back right, which a system font need not be.
QStringList pdfFallbackAssets(const QString &asset);

// The font in that asset, loaded once from the asset's bytes and matched by family, weight
// and style; the build gives each asset a family of its own, so that an installed font cannot
// stand in for it. Nothing when the asset is missing or no font.
std::optional<QFont> loadPdfFont(const QString &asset, QString *error);

} // namespace scrivio
