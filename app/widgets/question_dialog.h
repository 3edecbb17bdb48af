#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace scrivio {

// Asks the user a yes-or-no question in a small dialog over parent: the question, then Cancel
// and Confirm (in that order on every platform, as the speed dialog has them; Enter confirms,
// Escape cancels). True when the user confirmed; false when cancelled or when parent went away
// meanwhile. objectName names the dialog for tests.
QCoro::Task<bool> askUser(QWidget *parent, QString question, QString objectName);

} // namespace scrivio
