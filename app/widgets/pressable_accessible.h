#pragma once

#include <QAccessibleWidget>

namespace scrivio {

// The accessible interface of a widget that can be pressed: it offers the "Press" action ahead
// of the widget's other actions, and press() does it.
class PressableAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QStringList actionNames() const override;
    void doAction(const QString &action) override;

protected:
    virtual void press() = 0;
};

} // namespace scrivio
