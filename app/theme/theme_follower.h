#pragma once

#include "state/color_theme_choice.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

namespace scrivio {

class ReadingLook;

// Shows the colour theme the reader chose on the whole program, from the start and on every
// change of the choice. The "system" choice follows the system's colours as they change
// (Qt 6.5 and later tell the colour scheme; Qt 6.4, the lightness of the palette the program
// started with). On Windows, high contrast mode wins over any choice: the program then takes the
// system's own colours, and follows them when they change.
class ThemeFollower : public QObject {
    Q_OBJECT
public:
    // window: the program's window, whose title bar follows the theme where the platform can.
    ThemeFollower(ReadingLook *look, QWidget *window);

    // The theme on screen; none while the system's high contrast colours are.
    std::optional<ColorTheme> shownTheme() const { return m_shown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();
    // The title bar dark or light as the theme shown.
    void showTitleBar();

    ReadingLook *m_look;
    QPointer<QWidget> m_window;
    std::optional<ColorTheme> m_shown;
    bool m_applied = false;
    bool m_applyPending = false;
};

} // namespace scrivio
