#pragma once

#include <QAccessible>
#include <QLatin1StringView>

namespace scrivio {

// Gives every Widget the accessible interface Interface (constructed from the widget), from the
// first call on. A widget calls it in its constructor, before anything can ask for its interface.
template<class Widget, class Interface>
void installAccessibleInterface()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString &className, QObject *object) -> QAccessibleInterface * {
            if (className != QLatin1StringView(Widget::staticMetaObject.className()))
                return nullptr;
            auto *widget = qobject_cast<Widget *>(object);
            return widget ? new Interface(widget) : nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace scrivio
