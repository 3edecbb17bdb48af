#include "state_tool_button.h"

#include "accessible_factory.h"
#include "pressable_accessible.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace scrivio {

namespace {

// A push button that can be pressed and is checked or not.
class StateToolButtonAccessible : public PressableAccessible {
public:
    explicit StateToolButtonAccessible(StateToolButton *button)
        : PressableAccessible(button, QAccessible::Button)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        return state;
    }

private:
    void press() override { button()->click(); }

    StateToolButton *button() const { return static_cast<StateToolButton *>(widget()); }
};

} // namespace

StateToolButton::StateToolButton(QWidget *parent)
    : QToolButton(parent)
{
    installAccessibleInterface<StateToolButton, StateToolButtonAccessible>();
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
