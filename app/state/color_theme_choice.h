#pragma once

#include <QString>

#include <optional>

namespace scrivio {

// The colour themes the reader can choose for the whole program.
enum class ColorTheme {
    light, // the program's own look
    dark,
    cream,
    contrastDark,  // white on black
    contrastLight, // black on white
    system,        // light or dark as the system's colours are
};

// Every theme in the order the Reading screen offers them.
inline constexpr ColorTheme kColorThemes[] = {ColorTheme::light,        ColorTheme::dark,          ColorTheme::cream,
                                              ColorTheme::contrastDark, ColorTheme::contrastLight, ColorTheme::system};

// The name a theme is stored under ("light", "dark", "cream", "contrast-dark",
// "contrast-light", "system"), and the theme of a stored name.
QString colorThemeName(ColorTheme theme);
std::optional<ColorTheme> colorThemeNamed(const QString &name);

} // namespace scrivio
