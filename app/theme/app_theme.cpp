#include "app_theme.h"

#include "focus_ring_style.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace scrivio {

namespace {

ThemeColors &currentColors()
{
    static ThemeColors colors = themeColors(ColorTheme::light);
    return colors;
}

// The widgets that restyle themselves for a new theme, in the order they asked.
struct Follower {
    QPointer<QWidget> widget;
    std::function<void()> restyle;
};

std::vector<Follower> &followers()
{
    static std::vector<Follower> list;
    return list;
}

// The light theme keeps the palette the program has always had.
QPalette lightPalette()
{
    const ThemeColors &light = themeColors(ColorTheme::light);
    QPalette palette;
    palette.setColor(QPalette::Window, light.surface);
    palette.setColor(QPalette::WindowText, light.text);
    palette.setColor(QPalette::Base, light.surface);
    palette.setColor(QPalette::AlternateBase, QColor(0xF3EDF7));
    palette.setColor(QPalette::Text, light.text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x49454F));
    palette.setColor(QPalette::Button, QColor(0xF3EDF7));
    palette.setColor(QPalette::ButtonText, light.accent);
    palette.setColor(QPalette::Highlight, light.selection);
    palette.setColor(QPalette::HighlightedText, light.selectionText);
    palette.setColor(QPalette::Link, light.accent);
    palette.setColor(QPalette::ToolTipBase, light.toolTip);
    palette.setColor(QPalette::ToolTipText, light.text);
    palette.setColor(QPalette::Mid, light.outline);
    palette.setColor(QPalette::Disabled, QPalette::Text, light.outline);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, light.outline);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, light.outline);
    return palette;
}

} // namespace

QPalette themePalette(const ThemeColors &colors)
{
    if (colors.ownLook)
        return lightPalette();
    // Built from the button and window colours, so that Fusion's bevels and frames, drawn in
    // shades of those, suit a dark theme as well as a light one.
    QPalette palette(colors.band, colors.surface);
    palette.setColor(QPalette::WindowText, colors.text);
    palette.setColor(QPalette::Base, colors.surface);
    palette.setColor(QPalette::AlternateBase, colors.band);
    palette.setColor(QPalette::Text, colors.text);
    palette.setColor(QPalette::PlaceholderText, colors.secondaryText);
    palette.setColor(QPalette::ButtonText, colors.accent);
    palette.setColor(QPalette::BrightText, colors.text);
    palette.setColor(QPalette::Highlight, colors.selection);
    palette.setColor(QPalette::HighlightedText, colors.selectionText);
    palette.setColor(QPalette::Link, colors.accent);
    palette.setColor(QPalette::LinkVisited, colors.accent);
    palette.setColor(QPalette::ToolTipBase, colors.toolTip);
    palette.setColor(QPalette::ToolTipText, colors.text);
    palette.setColor(QPalette::Mid, colors.outline);
    for (const auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        palette.setColor(QPalette::Disabled, role, colors.outline);
    return palette;
}

const ThemeColors &appColors()
{
    return currentColors();
}

QColor focusRingColor()
{
    return currentColors().focusRing;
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
    return currentColors().sentenceMark;
}

QColor spokenWordMarkColor()
{
    return currentColors().wordMark;
}

QColor spokenWordTextColor()
{
    return currentColors().wordMarkText;
}

const QPalette &systemPalette()
{
    static const QPalette found = QApplication::palette();
    return found;
}

void applyAppTheme()
{
    systemPalette();
    // One look on every platform: the same style and colours on Windows and Linux.
    if (!qobject_cast<FocusRingStyle *>(QApplication::style()))
        QApplication::setStyle(new FocusRingStyle);
    applyAppTheme(themeColors(ColorTheme::light));
}

void applyAppTheme(const ThemeColors &colors)
{
    currentColors() = colors;
    QApplication::setPalette(themePalette(colors));
    // Qt does not pass the new palette on to every widget (not past a widget with a style sheet,
    // nor always to a window): told one by one, every widget takes it.
    QEvent changed(QEvent::ApplicationPaletteChange);
    for (QWidget *widget : QApplication::allWidgets())
        QCoreApplication::sendEvent(widget, &changed);
    auto &list = followers();
    std::erase_if(list, [](const Follower &follower) { return follower.widget.isNull(); });
    // A restyle may make new followers (a widget rebuilt): only those known now are called.
    const std::vector<Follower> known = list;
    for (const Follower &follower : known) {
        if (follower.widget)
            follower.restyle();
    }
}

void followTheme(QWidget *widget, std::function<void()> restyle)
{
    restyle();
    followers().push_back({widget, std::move(restyle)});
}

void setThemeColor(QWidget *widget, QPalette::ColorRole role, QColor ThemeColors::*color)
{
    followTheme(widget, [=] {
        QPalette palette = widget->palette();
        palette.setColor(role, appColors().*color);
        widget->setPalette(palette);
    });
}

} // namespace scrivio
