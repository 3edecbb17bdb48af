#pragma once

#include "color_theme.h"

#include <QPalette>

#include <functional>

class QWidget;

namespace scrivio {

// The palette of a theme's colours, for Qt's own controls, dialogs and drop-down lists.
QPalette themePalette(const ThemeColors &colors);

// The colours of the theme in use (the light theme until one is applied).
const ThemeColors &appColors();

// The ring drawn around the control that has the keyboard focus: in every theme it stands out at
// better than 3:1 from the bands the controls sit on.
QColor focusRingColor();
constexpr int kFocusRingWidth = 2;
// The style of a text area on a band of background, by its object name: focused, a ring in
// the focus colour takes the place of a border of the band's colour.
QString textAreaStyle(const QString &objectName, const QColor &background);
// The background that marks the word being read aloud, and the colour of the word on it: far
// from the selection's colour, standing out at better than 3:1 from the text's background, and
// the word on it readable at better than 4.5:1.
QColor spokenWordMarkColor();
QColor spokenWordTextColor();
// The lighter mark of the sentence around the word being read: the text on it keeps better than
// 7:1, and the word's mark stands out from it at better than 3:1.
QColor spokenSentenceMarkColor();

// Installs the program's style, once, and the light theme.
void applyAppTheme();
// The system's palette, as the program found it before it put its own in place.
const QPalette &systemPalette();
// Puts a theme's colours on the whole program: the palette, and every widget that follows the
// theme restyled.
void applyAppTheme(const ThemeColors &colors);

// Calls restyle now and again whenever another theme is applied, while widget lives: for widgets
// whose colours a style sheet or palette of their own sets.
void followTheme(QWidget *widget, std::function<void()> restyle);

// Gives a role of widget's palette a colour of the theme in use, now and whenever another theme is
// applied.
void setThemeColor(QWidget *widget, QPalette::ColorRole role, QColor ThemeColors::*color);

} // namespace scrivio
