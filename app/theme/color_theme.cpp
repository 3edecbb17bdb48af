#include "color_theme.h"

#include <QPalette>

namespace scrivio {

namespace {

// The light theme is the colour scheme generated from deep purple (#673AB7), on the white and
// grey bands of the screens.
ThemeColors lightColors()
{
    ThemeColors colors;
    colors.ownLook = true;
    colors.window = QColor::fromRgb(0xFFFFFF);
    colors.surface = QColor::fromRgb(0xFEF7FF);
    colors.band = QColor::fromRgb(0xEEEEEE);
    colors.textBand = QColor::fromRgb(0xF3F3F3);
    colors.text = QColor::fromRgb(0x1D1B20);
    colors.secondaryText = QColor::fromRgb(0x6E6975); // 5:1 on the palette's window, 4.6:1 on the grey band
    colors.accent = QColor::fromRgb(0x6750A4);
    colors.onAccent = QColor::fromRgb(0xFFFFFF);
    colors.divider = QColor::fromRgb(0xE6E0E9);
    colors.outline = QColor::fromRgb(0x79747E);
    colors.focusRing = colors.accent;
    colors.selection = colors.accent;
    colors.selectionText = colors.onAccent;
    // A deep teal, far from the purple of the selection, under light text.
    colors.wordMark = QColor::fromRgb(0x005C5E);
    colors.wordMarkText = QColor::fromRgb(0xFFFFFF);
    colors.sentenceMark = QColor::fromRgb(0xFFF1B8);
    colors.toast = QColor::fromRgb(0x000000); // at 90 % opacity
    colors.toastText = QColor::fromRgb(0xFFFFFF);
    colors.toolTip = QColor::fromRgb(0xEADDFF);
    return colors;
}

// The dark tones of the same scheme.
ThemeColors darkColors()
{
    ThemeColors colors;
    colors.dark = true;
    colors.window = QColor::fromRgb(0x141218);
    colors.surface = QColor::fromRgb(0x1D1B20);
    colors.band = QColor::fromRgb(0x2B2930);
    colors.textBand = QColor::fromRgb(0x211F26);
    colors.text = QColor::fromRgb(0xE6E0E9);
    colors.secondaryText = QColor::fromRgb(0xCAC4D0);
    colors.accent = QColor::fromRgb(0xD0BCFF);
    colors.onAccent = QColor::fromRgb(0x381E72);
    colors.divider = QColor::fromRgb(0x49454F);
    colors.outline = QColor::fromRgb(0x938F99);
    colors.focusRing = colors.accent;
    colors.selection = QColor::fromRgb(0x4F378B);
    colors.selectionText = QColor::fromRgb(0xFFFFFF);
    colors.wordMark = QColor::fromRgb(0x4FD8DB);
    colors.wordMarkText = QColor::fromRgb(0x00201F);
    colors.sentenceMark = QColor::fromRgb(0x3F3A1C);
    colors.toast = QColor::fromRgb(0xE6E0E9);
    colors.toastText = QColor::fromRgb(0x1D1B20);
    colors.toolTip = QColor::fromRgb(0x4A4458);
    return colors;
}

// Warm paper: dark brown text on cream, which many readers with dyslexia find easier than
// black on white.
ThemeColors creamColors()
{
    ThemeColors colors = lightColors();
    colors.ownLook = false;
    colors.window = QColor::fromRgb(0xFBF5E6);
    colors.surface = QColor::fromRgb(0xFBF5E6);
    colors.band = QColor::fromRgb(0xEFE6CF);
    colors.textBand = QColor::fromRgb(0xF6EDD8);
    colors.text = QColor::fromRgb(0x2B2118);
    colors.secondaryText = QColor::fromRgb(0x6A5D4D);
    colors.outline = QColor::fromRgb(0x8A7B68);
    colors.divider = QColor::fromRgb(0xE3D7BC);
    // A deeper purple: the pressed export entry's darker cream leaves the text at 5:1.
    colors.accent = colors.focusRing = colors.selection = QColor::fromRgb(0x5B4397);
    colors.sentenceMark = QColor::fromRgb(0xF5DF8F);
    colors.toolTip = QColor::fromRgb(0xEFE6CF);
    return colors;
}

// White on black, with yellow for what can be acted on, as high contrast modes have it.
ThemeColors contrastDarkColors()
{
    ThemeColors colors;
    colors.dark = true;
    colors.window = colors.surface = colors.band = colors.textBand = QColor::fromRgb(0x000000);
    colors.text = colors.secondaryText = colors.divider = QColor::fromRgb(0xFFFFFF);
    colors.accent = QColor::fromRgb(0xFFFF00);
    colors.onAccent = QColor::fromRgb(0x000000);
    colors.outline = QColor::fromRgb(0xC0C0C0);
    colors.focusRing = QColor::fromRgb(0x1AEBFF);
    colors.selection = QColor::fromRgb(0x1AEBFF);
    colors.selectionText = QColor::fromRgb(0x000000);
    colors.wordMark = QColor::fromRgb(0xFFFF00);
    colors.wordMarkText = QColor::fromRgb(0x000000);
    colors.sentenceMark = QColor::fromRgb(0x3D3D00);
    colors.toast = QColor::fromRgb(0xFFFFFF);
    colors.toastText = QColor::fromRgb(0x000000);
    colors.toolTip = QColor::fromRgb(0x000000);
    return colors;
}

// Black on white, with dark blue for what can be acted on.
ThemeColors contrastLightColors()
{
    ThemeColors colors;
    colors.window = colors.surface = colors.band = colors.textBand = QColor::fromRgb(0xFFFFFF);
    colors.text = colors.secondaryText = colors.divider = QColor::fromRgb(0x000000);
    colors.accent = QColor::fromRgb(0x00009F);
    colors.onAccent = QColor::fromRgb(0xFFFFFF);
    colors.outline = QColor::fromRgb(0x5A5A5A);
    colors.focusRing = colors.accent;
    colors.selection = QColor::fromRgb(0x37006E);
    colors.selectionText = QColor::fromRgb(0xFFFFFF);
    colors.wordMark = QColor::fromRgb(0x004D40);
    colors.wordMarkText = QColor::fromRgb(0xFFFFFF);
    colors.sentenceMark = QColor::fromRgb(0xFFF1B8);
    colors.toast = QColor::fromRgb(0x000000);
    colors.toastText = QColor::fromRgb(0xFFFFFF);
    colors.toolTip = QColor::fromRgb(0xFFFFFF);
    return colors;
}

} // namespace

const ThemeColors &themeColors(ColorTheme theme)
{
    static const ThemeColors light = lightColors();
    static const ThemeColors dark = darkColors();
    static const ThemeColors cream = creamColors();
    static const ThemeColors contrastDark = contrastDarkColors();
    static const ThemeColors contrastLight = contrastLightColors();
    switch (theme) {
    case ColorTheme::dark:
        return dark;
    case ColorTheme::cream:
        return cream;
    case ColorTheme::contrastDark:
        return contrastDark;
    case ColorTheme::contrastLight:
        return contrastLight;
    case ColorTheme::light:
    case ColorTheme::system:
        break;
    }
    return light;
}

ColorTheme shownTheme(ColorTheme chosen, bool systemDark)
{
    if (chosen != ColorTheme::system)
        return chosen;
    return systemDark ? ColorTheme::dark : ColorTheme::light;
}

ThemeColors systemContrastColors(const QPalette &system)
{
    ThemeColors colors;
    colors.window = colors.surface = colors.band = colors.textBand = system.color(QPalette::Window);
    colors.dark = colors.window.lightness() < 128;
    colors.text = colors.secondaryText = colors.divider = system.color(QPalette::WindowText);
    colors.accent = system.color(QPalette::Link);
    colors.onAccent = system.color(QPalette::Window);
    colors.outline = system.color(QPalette::Disabled, QPalette::WindowText);
    colors.focusRing = system.color(QPalette::Highlight);
    colors.selection = system.color(QPalette::Highlight);
    colors.selectionText = system.color(QPalette::HighlightedText);
    // The system's own selection colours are the ones its reader knows for "this".
    colors.wordMark = colors.selection;
    colors.wordMarkText = colors.selectionText;
    colors.sentenceMark = colors.window;
    colors.toast = colors.text;
    colors.toastText = colors.window;
    colors.toolTip = system.color(QPalette::ToolTipBase);
    return colors;
}

} // namespace scrivio
