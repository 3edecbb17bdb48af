#include "page.h"

#include "navigator.h"

namespace scrivio {

Navigator *Page::navigator() const
{
    for (QWidget *level = parentWidget(); level; level = level->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(level))
            return navigator;
    }
    return nullptr;
}

} // namespace scrivio
