/*
 * Offers the press action first among a widget's actions and sends it to press(), leaving others
 * to QAccessibleWidget.
 */
#include "pressable_accessible.h"

namespace scrivio {

QStringList PressableAccessible::actionNames() const
{
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void PressableAccessible::doAction(const QString &action)
{
    if (action == pressAction())
        press();
    else
        QAccessibleWidget::doAction(action);
}

} // namespace scrivio
