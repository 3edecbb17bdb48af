#include "enter_activates_buttons.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>

namespace scrivio {

bool EnterActivatesButtons::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled() || qobject_cast<QDialog *>(button->window()))
        return false;
    // Held down, the key clicks once.
    if (!key->isAutoRepeat())
        button->click();
    return true;
}

} // namespace scrivio
