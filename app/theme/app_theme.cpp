#include "app_theme.h"

#include "focus_ring_style.h"

#include <QApplication>

namespace scrivio {

namespace {

// Tones of the light colour scheme generated from deep purple (#673AB7).
constexpr QRgb kPrimary = 0x6750A4;
constexpr QRgb kOnPrimary = 0xFFFFFF;
constexpr QRgb kPrimaryContainer = 0xEADDFF;
constexpr QRgb kSurface = 0xFEF7FF;
constexpr QRgb kSurfaceContainer = 0xF3EDF7;
constexpr QRgb kOnSurface = 0x1D1B20;
constexpr QRgb kOnSurfaceVariant = 0x49454F;
constexpr QRgb kOutline = 0x79747E;
// Not a tone of the scheme: a mark beside the primary colour's selection.
constexpr QRgb kSpokenWordMark = 0x4A9496;

} // namespace

QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(kSurface));
    palette.setColor(QPalette::WindowText, QColor(kOnSurface));
    palette.setColor(QPalette::Base, QColor(kSurface));
    palette.setColor(QPalette::AlternateBase, QColor(kSurfaceContainer));
    palette.setColor(QPalette::Text, QColor(kOnSurface));
    palette.setColor(QPalette::PlaceholderText, QColor(kOnSurfaceVariant));
    palette.setColor(QPalette::Button, QColor(kSurfaceContainer));
    palette.setColor(QPalette::ButtonText, QColor(kPrimary));
    palette.setColor(QPalette::Highlight, QColor(kPrimary));
    palette.setColor(QPalette::HighlightedText, QColor(kOnPrimary));
    palette.setColor(QPalette::Link, QColor(kPrimary));
    palette.setColor(QPalette::ToolTipBase, QColor(kPrimaryContainer));
    palette.setColor(QPalette::ToolTipText, QColor(kOnSurface));
    palette.setColor(QPalette::Mid, QColor(kOutline));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(kOutline));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(kOutline));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(kOutline));
    return palette;
}

QColor focusRingColor()
{
    return QColor(kPrimary);
}

QString textAreaStyle(const QString &objectName, const QColor &background)
{
    return QStringLiteral("#%1 { background: %2; border: %3px solid %2; } #%1:focus { border-color: %4; }")
        .arg(objectName, background.name())
        .arg(kFocusRingWidth)
        .arg(focusRingColor().name());
}

QColor spokenSentenceMarkColor()
{
    return QColor(0xFFF1B8);
}

QColor spokenWordMarkColor()
{
    return QColor(kSpokenWordMark);
}

void applyAppTheme()
{
    // One look on every platform: the same style and colours on Windows and Linux.
    QApplication::setStyle(new FocusRingStyle);
    QApplication::setPalette(lightPalette());
}

} // namespace scrivio
