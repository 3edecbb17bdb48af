#pragma once

#include <QPalette>

#include <optional>

namespace scrivio {

// The system's high contrast colours while a high contrast mode is on (Windows), read afresh at
// each call; none where the mode is off or the platform has none.
std::optional<QPalette> systemHighContrastPalette();

} // namespace scrivio
