#include "highlight_tool_button.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace scrivio {

void HighlightToolButton::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void HighlightToolButton::paintEvent(QPaintEvent * /*event*/)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    if (m_highlighted)
        option.state |= QStyle::State_On;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

} // namespace scrivio
