#pragma once

#include <QPushButton>

namespace scrivio {

// A button that acts on what the screen shows, named for tests; Enter in a field does not press
// it (it is never the screen's default).
inline QPushButton *actionButton(const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

} // namespace scrivio
