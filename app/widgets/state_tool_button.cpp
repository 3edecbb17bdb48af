#include "state_tool_button.h"

#include "accessible_factory.h"

#include <QAccessibleWidget>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace scrivio {

namespace {

// A push button that can be pressed and is checked or not.
class StateToolButtonAccessible : public QAccessibleWidget {
public:
    explicit StateToolButtonAccessible(StateToolButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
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
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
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
