#pragma once

#include <QPalette>

namespace scrivio {

// The one light theme, its colour scheme built from the seed colour deep purple.
QPalette lightPalette();
// The ring drawn around the control that has the keyboard focus: the primary colour, which
// stands out at better than 3:1 from the white and grey bands the controls sit on.
QColor focusRingColor();
constexpr int kFocusRingWidth = 2;
// The style of a text area on a band of background, by its object name: focused, a ring in
// the focus colour takes the place of a border of the band's colour.
QString textAreaStyle(const QString &objectName, const QColor &background);
// The background that marks the word being read aloud: a muted teal, far from the purple of
// the selection, that stands out at better than 3:1 from the text area's grey and leaves the
// text on it readable at better than 4.5:1.
QColor spokenWordMarkColor();
// The lighter mark of the sentence around the word being read: the text on it keeps better than
// 7:1, and the word's mark stands out from it at better than 3:1.
QColor spokenSentenceMarkColor();
// Installs the theme for the whole application.
void applyAppTheme();

} // namespace scrivio
