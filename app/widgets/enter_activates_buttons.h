#pragma once

#include <QObject>

namespace scrivio {

// Lets Enter and Return click the focused button, as Space does, in every window but dialogs:
// there they keep choosing the dialog's default button. Installed once on the application.
class EnterActivatesButtons : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace scrivio
