#pragma once

#include <QByteArray>
#include <QString>

namespace scrivio {

// A plain text as an RTF document that Word, WordPad and LibreOffice read back exactly:
// RTF's special characters escaped, every non-ASCII character as a Unicode escape, each line
// end a paragraph break.
QByteArray rtfDocument(const QString &text);

} // namespace scrivio
