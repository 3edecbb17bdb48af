#pragma once

#include <QWidget>

namespace scrivio {

// Finds the nearest notifier of type T placed above a widget in the screen tree.
template<class T>
T *findProvider(const QWidget *widget)
{
    for (const QWidget *level = widget; level; level = level->parentWidget()) {
        if (T *provider = level->findChild<T *>(QString(), Qt::FindDirectChildrenOnly))
            return provider;
    }
    return nullptr;
}

} // namespace scrivio
