/*
 * Gives screens what they share: a pane role for assistive technology, a way to reach their
 * navigator, and an explicit Tab order.
 */
#include "page.h"

#include "navigator.h"
#include "widgets/accessible_factory.h"

#include <QAccessibleWidget>

namespace scrivio {

namespace {

class PageAccessible : public QAccessibleWidget {
public:
    explicit PageAccessible(Page *page)
        : QAccessibleWidget(page, QAccessible::Pane)
    {
    }
};

} // namespace

Page::Page(QWidget *parent)
    : QWidget(parent)
{
    installAccessibleInterface<Page, PageAccessible>();
}

Navigator *Page::navigator() const
{
    // Starts at the parent, so the result is null until the screen sits inside a navigator.
    for (QWidget *level = parentWidget(); level; level = level->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(level))
            return navigator;
    }
    return nullptr;
}

void Page::setFocusOrder(const QList<QWidget *> &controls)
{
    // Links neighbours in pairs: A, B, C gives A-B, then B-C.
    for (qsizetype index = 1; index < controls.size(); ++index)
        setTabOrder(controls.at(index - 1), controls.at(index));
}

} // namespace scrivio
