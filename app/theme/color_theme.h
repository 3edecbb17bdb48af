#pragma once

#include "state/color_theme_choice.h"

#include <QColor>

class QPalette;

namespace scrivio {

// The colours of one theme, by what they colour. Every text colour stands at 4.5:1 or better
// on each of the backgrounds; the focus ring and the marks at 3:1 or better.
struct ThemeColors {
    // The light theme: the program's own look, which Qt's controls and the images keep as they are.
    bool ownLook = false;
    bool dark = false;
    QColor window;        // the screens' background, the title bar's and the tool row's
    QColor surface;       // the palette's window and base: dialogs, lists that drop down
    QColor band;          // the connection row
    QColor textBand;      // behind the scanned text, the language list's page
    QColor text;          // text and icons drawn as text
    QColor secondaryText; // hints
    QColor accent;        // values, the Connect button and the tool icons
    QColor onAccent;      // text on the accent
    QColor divider;       // the thin line between rows
    QColor outline;       // disabled controls, the arrow of a row that opens a screen
    QColor focusRing;
    QColor selection;
    QColor selectionText;
    QColor wordMark;     // behind the word being read aloud
    QColor wordMarkText; // the word being read aloud
    QColor sentenceMark; // behind the sentence around it (text keeps its own colour)
    QColor toast;        // the box of a short message over the screen, at 90 % opacity
    QColor toastText;
    QColor toolTip;
};

// The colours of a theme; the system theme has the colours of the theme it stands for.
const ThemeColors &themeColors(ColorTheme theme);

// The theme shown for a choice: "system" is dark where the system's colours are dark
// (systemDark: the system's colour scheme, or its palette's lightness where Qt does not tell
// the scheme), light otherwise.
ColorTheme shownTheme(ColorTheme chosen, bool systemDark);

// The colours of the system's palette, for Windows in high contrast mode, whose colours win
// over any theme of ours.
ThemeColors systemContrastColors(const QPalette &system);

} // namespace scrivio
