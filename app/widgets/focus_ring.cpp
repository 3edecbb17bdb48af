#include "focus_ring.h"

#include "theme/app_theme.h"

#include <QPainter>
#include <QPen>

namespace scrivio {

void paintFocusRing(QPainter &painter, const QRect &rect)
{
    painter.save();
    QPen pen(focusRingColor(), kFocusRingWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its line: inset by half its width to keep the whole ring inside.
    const qreal inset = kFocusRingWidth / 2.0;
    painter.drawRect(QRectF(rect).adjusted(inset, inset, -inset, -inset));
    painter.restore();
}

} // namespace scrivio
