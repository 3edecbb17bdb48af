/*
 * Finds the navigator by climbing the parent chain, starting above the page itself, and links the
 * controls of a list pairwise for Tab.
 */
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

void Page::setFocusOrder(const QList<QWidget *> &controls)
{
    for (qsizetype index = 1; index < controls.size(); ++index)
        setTabOrder(controls.at(index - 1), controls.at(index));
}

} // namespace scrivio
