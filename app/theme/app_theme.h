#pragma once

#include <QPalette>

namespace scrivio {

// The one light theme, its colour scheme built from the seed colour deep purple.
QPalette lightPalette();
// Installs the theme for the whole application.
void applyAppTheme();

} // namespace scrivio
