#include "accessible_widgets.h"

#include "state_tool_button.h"
#include "toast.h"

#include <QAccessibleWidget>

namespace scrivio {

namespace {

// A toast: an alert whose name and (read-only, unselectable) text are its message.
class ToastAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ToastAccessible(Toast *toast)
        : QAccessibleWidget(toast, QAccessible::AlertMessage)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? message() : QAccessibleWidget::text(kind);
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(int startOffset, int endOffset) const override
    {
        return message().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(message().size()); }
    void selection(int /*selectionIndex*/, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    QRect characterRect(int /*offset*/) const override { return QRect(); }
    int offsetAtPoint(const QPoint & /*point*/) const override { return -1; }
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}
    QString attributes(int /*offset*/, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    QString message() const { return static_cast<Toast *>(widget())->text(); }
};

// A StateToolButton: a push button that can be pressed and is checked or not.
class StateButtonAccessible : public QAccessibleWidget {
public:
    explicit StateButtonAccessible(StateToolButton *button)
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

QAccessibleInterface *accessibleWidget(const QString &className, QObject *object)
{
    if (className == QLatin1String(Toast::staticMetaObject.className()))
        return new ToastAccessible(static_cast<Toast *>(object));
    if (className == QLatin1String(StateToolButton::staticMetaObject.className()))
        return new StateButtonAccessible(static_cast<StateToolButton *>(object));
    return nullptr;
}

} // namespace

void installAccessibleWidgets()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleWidget);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace scrivio
