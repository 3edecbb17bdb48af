/*
 * Reads the Windows high contrast setting and, while it is on, builds a palette from the system's
 * colour table; the build for other platforms answers with none.
 */
#include "high_contrast.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace scrivio {

#ifdef Q_OS_WIN

namespace {

QColor systemColor(int index)
{
    const COLORREF color = GetSysColor(index);
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

} // namespace

std::optional<QPalette> systemHighContrastPalette()
{
    HIGHCONTRASTW contrast{};
    // SystemParametersInfoW needs the structure's size filled in beforehand; without it the call
    // fails and the mode would read as off.
    contrast.cbSize = sizeof(contrast);
    if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0)
        || !(contrast.dwFlags & HCF_HIGHCONTRASTON))
        return std::nullopt;
    QPalette palette;
    palette.setColor(QPalette::Window, systemColor(COLOR_WINDOW));
    palette.setColor(QPalette::WindowText, systemColor(COLOR_WINDOWTEXT));
    palette.setColor(QPalette::Link, systemColor(COLOR_HOTLIGHT));
    palette.setColor(QPalette::Highlight, systemColor(COLOR_HIGHLIGHT));
    palette.setColor(QPalette::HighlightedText, systemColor(COLOR_HIGHLIGHTTEXT));
    // setColor without a group fills every group, so the disabled colour has to be set after the
    // general one.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, systemColor(COLOR_GRAYTEXT));
    palette.setColor(QPalette::ToolTipBase, systemColor(COLOR_INFOBK));
    return palette;
}

#else

std::optional<QPalette> systemHighContrastPalette()
{
    return std::nullopt;
}

#endif

} // namespace scrivio
