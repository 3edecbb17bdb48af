#include "focus_ring_style.h"

#include "app_theme.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace scrivio {

FocusRingStyle::FocusRingStyle()
    : QProxyStyle(QStyleFactory::create(u"Fusion"_s))
{
}

void FocusRingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    if (element == PE_FrameFocusRect) {
        // Round the whole of a tool button: the frame it asks for hugs the icon.
        const bool toolButton = qobject_cast<const QToolButton *>(widget);
        drawFocusRing(painter, toolButton ? widget->rect() : option->rect);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FocusRingStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    // Fusion marks a focused push button only by a tinted outline.
    if (element == CE_PushButton && (option->state & State_HasFocus))
        drawFocusRing(painter, option->rect);
}

void FocusRingStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                        const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    // Fusion marks a focused slider only by a slightly darker handle.
    if (control == CC_Slider && (option->state & State_HasFocus))
        drawFocusRing(painter, option->rect);
}

void FocusRingStyle::drawFocusRing(QPainter *painter, const QRect &rect)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(focusRingColor(), kFocusRingWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter->setBrush(Qt::NoBrush);
    const qreal inset = kFocusRingWidth / 2.0;
    painter->drawRect(QRectF(rect).adjusted(inset, inset, -inset, -inset));
    painter->restore();
}

} // namespace scrivio
