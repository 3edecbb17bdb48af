#include "focus_ring_style.h"

#include "app_theme.h"
#include "widgets/focus_ring.h"

#include <QCheckBox>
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
        // Round the whole of a tool button or a check box: the frame they ask for hugs the icon
        // or the label.
        const bool whole = qobject_cast<const QToolButton *>(widget) || qobject_cast<const QCheckBox *>(widget);
        paintFocusRing(*painter, whole ? widget->rect() : option->rect);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // Fusion outlines a check box in a shade of the window's colour, which on a dark or high
    // contrast window can hardly be seen: there, the box is outlined in the theme's outline colour.
    const ThemeColors &colors = appColors();
    if (element == PE_IndicatorCheckBox && !colors.ownLook) {
        painter->save();
        painter->setPen(QPen(colors.outline, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
    }
}

void FocusRingStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    // Fusion marks a focused push button only by a tinted outline.
    if (element == CE_PushButton && (option->state & State_HasFocus))
        paintFocusRing(*painter, option->rect);
}

void FocusRingStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                        const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    // Fusion marks a focused slider only by a slightly darker handle, a focused list box (combo
    // box) by a tinted outline.
    if ((control == CC_Slider || control == CC_ComboBox) && (option->state & State_HasFocus))
        paintFocusRing(*painter, option->rect);
}

} // namespace scrivio
