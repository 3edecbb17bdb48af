/*
 * Translates between themes and their stored names through one table searched in both directions,
 * so the two directions cannot drift apart.
 */
#include "color_theme_choice.h"

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

struct Named {
    ColorTheme theme;
    QLatin1StringView name;
};

constexpr Named kNames[] = {
    {ColorTheme::light, "light"_L1},
    {ColorTheme::dark, "dark"_L1},
    {ColorTheme::cream, "cream"_L1},
    {ColorTheme::contrastDark, "contrast-dark"_L1},
    {ColorTheme::contrastLight, "contrast-light"_L1},
    {ColorTheme::system, "system"_L1},
};

} // namespace

QString colorThemeName(ColorTheme theme)
{
    const auto found = std::find_if(std::begin(kNames), std::end(kNames),
                                    [theme](const Named &named) { return named.theme == theme; });
    // Read without an end check: each ColorTheme value must have a row in kNames.
    return found->name;
}

std::optional<ColorTheme> colorThemeNamed(const QString &name)
{
    const auto found =
        std::find_if(std::begin(kNames), std::end(kNames), [&name](const Named &named) { return named.name == name; });
    // Names compare case-sensitively: "dark" gives ColorTheme::dark, while "Dark" gives none.
    return found == std::end(kNames) ? std::nullopt : std::optional(found->theme);
}

} // namespace scrivio
