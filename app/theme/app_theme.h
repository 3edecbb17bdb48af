#pragma once

#include <QPalette>

namespace scrivio {

// The one light theme, its colour scheme built from the seed colour deep purple.
QPalette lightPalette();
// The ring drawn around the control that has the keyboard focus: the primary colour, which
// stands out at better than 3:1 from the white and grey bands the controls sit on.
QColor focusRingColor();
constexpr int kFocusRingWidth = 2;
// Installs the theme for the whole application.
void applyAppTheme();

} // namespace scrivio
