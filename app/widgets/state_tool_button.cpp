#include "state_tool_button.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace scrivio {

StateToolButton::StateToolButton(QWidget *parent)
    : QToolButton(parent)
{
    setCheckable(true);
}

void StateToolButton::nextCheckState()
{
    // The state is the program's: setChecked() alone changes it.
}

void StateToolButton::paintEvent(QPaintEvent * /*event*/)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.state &= ~QStyle::State_On;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

} // namespace scrivio
