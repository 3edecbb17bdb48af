#include "theme_follower.h"

#include "app_theme.h"
#include "high_contrast.h"
#include "state/reading_look.h"
#include "title_bar_look.h"

#include <QApplication>
#include <QEvent>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>

namespace scrivio {

namespace {

bool systemLooksDark()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    if (const auto scheme = QGuiApplication::styleHints()->colorScheme(); scheme != Qt::ColorScheme::Unknown)
        return scheme == Qt::ColorScheme::Dark;
#endif
    return systemPalette().color(QPalette::Window).lightness() < 128;
}

} // namespace

ThemeFollower::ThemeFollower(ReadingLook *look, QWidget *window)
    : QObject(window)
    , m_look(look)
    , m_window(window)
{
    connect(look, &ReadingLook::changed, this, &ThemeFollower::apply);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this, &ThemeFollower::apply);
#endif
    // The platform tells a change of the system's colours (a high contrast mode turned on or
    // off) to every window: one look at them for all the windows told.
    QApplication::instance()->installEventFilter(this);
    apply();
}

bool ThemeFollower::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched == m_window)
        showTitleBar();
    if (event->type() == QEvent::ThemeChange && !m_applyPending) {
        m_applyPending = true;
        QTimer::singleShot(0, this, [this] {
            m_applyPending = false;
            m_applied = false; // the system's colours may be others now
            apply();
        });
    }
    return QObject::eventFilter(watched, event);
}

void ThemeFollower::apply()
{
    if (const auto contrast = systemHighContrastPalette()) {
        if (m_applied && !m_shown)
            return;
        m_shown.reset();
        m_applied = true;
        applyAppTheme(systemContrastColors(*contrast));
        showTitleBar();
        return;
    }
    const ColorTheme shown = scrivio::shownTheme(m_look->colorTheme(), systemLooksDark());
    if (m_applied && m_shown == shown)
        return;
    m_shown = shown;
    m_applied = true;
    applyAppTheme(themeColors(shown));
    showTitleBar();
}

void ThemeFollower::showTitleBar()
{
    // Only a window that is on the screen: asking for its native window would make one early.
    if (!m_window || !m_window->testAttribute(Qt::WA_WState_Created))
        return;
    // The light theme, the program's own look, keeps the title bar the system gives every
    // program; so does the system's choice, and its high contrast mode.
    const bool ours = m_shown && *m_shown != ColorTheme::light && m_look->colorTheme() != ColorTheme::system;
    setTitleBarLook(m_window, ours ? std::optional(themeColors(*m_shown).dark) : std::nullopt);
}

} // namespace scrivio
