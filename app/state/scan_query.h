#pragma once

#include "scan_library.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace scrivio::scan_query {

// Ids from lower (included) to upper (left out); none: no bound.
struct IdRange {
    std::optional<qint64> lower;
    std::optional<qint64> upper;
};

// SQL made of fixed parts only, and the values to bind to its placeholders in order: what the
// user typed is always a bound value, never SQL.
struct Sql {
    QString text;
    QVariantList values;
};

// The WHERE clause ("" or " WHERE ...") of the scans the filter finds in range, with its terms
// (scan_search::terms). The scans are walked newest first (or through the day's index), each
// looked up in the set each term's indexes found, so that a page stops as soon as it is full;
// but those of the term fewMatches, one of the terms with few matches in range, are fetched by
// their ids.
//
// A scan matches a term when the words index finds it as the beginning of a word (case and
// diacritics folded: "cafe" and "caf" find "Café"), or when the term is anywhere in the text:
// through the trigram index for a term of three characters or more (case folded), through LIKE
// for a shorter one (a single kanji), as trigrams hold no fewer than three characters. Terms are
// ANDed. Each term goes to FTS5 as one string, so that the characters of its syntax are searched
// for like any other.
Sql where(const ScanFilter &filter, const IdRange &range, const QStringList &terms, const QString &fewMatches = {});

// Whether a term's matches can be counted off newest first through the indexes (newestAt).
bool indexed(const QString &term);

// For an indexed term, one query for each index it is found through, each giving the id of its
// n-th newest match in range (no row when there are fewer).
QList<Sql> newestAt(const QString &term, const IdRange &range, int n);

} // namespace scrivio::scan_query
