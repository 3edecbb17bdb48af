#include "tap_row.h"

#include "accessible_factory.h"
#include "focus_ring.h"
#include "pressable_accessible.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace scrivio {

namespace {

class TapRowAccessible : public PressableAccessible {
public:
    explicit TapRowAccessible(TapRow *row)
        : PressableAccessible(row)
    {
    }

    QAccessible::Role role() const override
    {
        return row()->isListItem() ? QAccessible::ListItem : QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (row()->isListItem()) {
            state.selectable = true;
            state.checkable = true;
        }
        if (row()->isSelected()) {
            state.checkable = true;
            state.checked = true;
            state.selected = true;
        }
        return state;
    }

    // The row is one control: its labels and its selection mark are not objects of their own.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

private:
    void press() override { row()->activate(); }

    TapRow *row() const { return qobject_cast<TapRow *>(widget()); }
};

} // namespace

TapRow::TapRow(QWidget *parent)
    : QFrame(parent)
{
    installAccessibleInterface<TapRow, TapRowAccessible>();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void TapRow::setListItem(bool listItem)
{
    m_listItem = listItem;
}

void TapRow::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    QAccessible::State changed;
    changed.checked = true;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void TapRow::activate()
{
    emit tapped();
}

void TapRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
    QFrame::mouseReleaseEvent(event);
}

void TapRow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        activate();
        return;
    }
    QFrame::keyPressEvent(event);
}

void TapRow::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (hasFocus()) {
        QPainter painter(this);
        paintFocusRing(painter, rect());
    }
}

} // namespace scrivio
