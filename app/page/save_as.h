#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace scrivio {

// Saves the text under a name and in a folder the user chooses in a save dialog over parent,
// starting in the exports' folder. The format is the one of the suffix typed (".txt", ".rtf",
// ".pdf"), else the one of the chosen file type, whose suffix is then added. A PDF is set in the
// font of the recognition language languageId and has every page the text needs. The dialog is
// the platform's own; with Qt::AA_DontUseNativeDialogs set (as tests do) it is Qt's, named
// "saveAsDialog". The user is told where the file went, or that it could not be written; an
// empty text is refused as the exports refuse it, without a dialog. True when the text was saved.
QCoro::Task<bool> saveTextAs(QWidget *parent, QString text, QString languageId);

} // namespace scrivio
