#pragma once

#include "scan_library.h"

#include <QByteArray>
#include <QList>

namespace scrivio {

// The word list as plain text, UTF-8: for each entry its word, language, definition and sentence,
// a line each (an empty one left out), a blank line between entries.
QByteArray wordsAsText(const QList<WordEntry> &entries);

// The word list as CSV (RFC 4180), for spreadsheets: a header row, then a row an entry; fields
// quoted where they need it, CRLF line ends, UTF-8 with a byte order mark (without it Excel reads
// the file in the system's code page). The time is local, with its offset (ISO 8601). A field a
// spreadsheet would take for a formula starts with an apostrophe, which it shows as text.
QByteArray wordsAsCsv(const QList<WordEntry> &entries);

} // namespace scrivio
