#pragma once

#include <QByteArray>
#include <QString>

namespace scrivio {

// A plain text as an RTF document that Word, WordPad and LibreOffice read back exactly:
// RTF's special characters escaped, every non-ASCII character as an escape, each line end a
// paragraph break, a no-break space RTF's own. The file holds no control byte but line feeds:
// control characters without a meaning in a document show as U+FFFD.
QByteArray rtfDocument(const QString &text);

} // namespace scrivio
