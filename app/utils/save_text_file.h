#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace scrivio {

// The formats the text can be saved in, in the order the save dialog offers them.
enum class SaveFormat { Txt, Rtf, Pdf };

// The file name suffix of a format, with its dot: ".txt", ".rtf", ".pdf".
QString saveFormatSuffix(SaveFormat format);

// Writes the text to path in the format: TXT and RTF as the exports write them, a PDF as the PDF
// export sets it (in the font of the recognition language) but with as many pages as the text
// needs. The bytes are made and written on a worker thread, the event loop turning meanwhile;
// the file is replaced only once it is complete, so that a failure leaves whatever was at path
// as it was. Returns "" when written, else why not.
QCoro::Task<QString> saveTextFile(QString path, SaveFormat format, QString text, QString languageId);

} // namespace scrivio
