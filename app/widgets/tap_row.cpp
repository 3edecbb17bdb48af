#include "tap_row.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace scrivio {

TapRow::TapRow(QWidget *parent)
    : QFrame(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void TapRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
    QFrame::mouseReleaseEvent(event);
}

void TapRow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit tapped();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace scrivio
