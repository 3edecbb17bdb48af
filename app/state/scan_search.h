#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace scrivio::scan_search {

// The terms of what the user typed: the words between white space (a run of CJK, written
// without spaces, is one term), each once.
QStringList terms(const QString &query);

// A term as an FTS5 string: in double quotes, inner ones doubled, so that FTS5 reads every
// character of it as text (no operators, columns, prefixes or groups).
QString ftsString(const QString &term);

// A term as a LIKE pattern that finds it anywhere (with ESCAPE '\'): %, _ and \ are literal.
QString likeAnywhere(const QString &term);

// Its length in characters (code points), which decides how the library looks for it.
qsizetype characters(const QString &term);

// Text as the search compares it: decomposed, without combining marks, case-folded.
QString folded(const QString &text);

// The places (start, length) in text of every term, compared folded (so "cafe" finds "Café"),
// sorted and joined where they overlap, in positions of text itself.
QList<std::pair<int, int>> matches(const QString &text, const QStringList &terms);

} // namespace scrivio::scan_search
