/*
 * Turns a filter, an id range and search terms into SQL with placeholders, keeping the values in
 * the order the text uses them. where() adds a condition for each filter that is set and one for
 * each term, whose index lookups repeat the id range. newestAt() builds the same lookups in
 * descending order, so that a term's matches can be counted off.
 */
#include "scan_query.h"

#include "scan_search.h"

#include <algorithm>

namespace scrivio::scan_query {

namespace {

// "rowid >= ? AND rowid < ?" as far as the range is bounded: FTS5 seeks to it rather than
// reading every match.
void appendRange(Sql &sql, const IdRange &range, const QString &column)
{
    if (range.lower) {
        sql.text += QStringLiteral(" AND %1 >= ?").arg(column);
        sql.values.append(*range.lower);
    }
    if (range.upper) {
        sql.text += QStringLiteral(" AND %1 < ?").arg(column);
        sql.values.append(*range.upper);
    }
}

Sql wordsMatch(const QString &term, const IdRange &range)
{
    // The star stands outside the quotes, where FTS5 takes it as a prefix mark: caf becomes "caf"*
    // and finds words that begin so.
    Sql sql{QStringLiteral("SELECT rowid FROM scans_words WHERE scans_words MATCH ?"),
            {QString(scan_search::ftsString(term) + QLatin1Char('*'))}};
    appendRange(sql, range, QStringLiteral("rowid"));
    return sql;
}

Sql trigramsMatch(const QString &term, const IdRange &range)
{
    // A term under three characters holds no trigram and would find nothing here, so where() asks
    // only when indexed() is true.
    Sql sql{QStringLiteral("SELECT rowid FROM scans_trigrams WHERE scans_trigrams MATCH ?"),
            {scan_search::ftsString(term)}};
    appendRange(sql, range, QStringLiteral("rowid"));
    return sql;
}

bool hasAsciiLetter(const QString &term)
{
    return std::any_of(term.begin(), term.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
}

} // namespace

Sql where(const ScanFilter &filter, const IdRange &range, const QStringList &terms, const QString &fewMatches)
{
    QStringList conditions;
    Sql where;
    // Values are bound by position: a condition whose text and values were not added together
    // would shift the ones after it.
    const auto add = [&](const Sql &condition) {
        conditions.append(condition.text);
        where.values += condition.values;
    };
    if (range.lower)
        add({QStringLiteral("id >= ?"), {*range.lower}});
    if (range.upper)
        add({QStringLiteral("id < ?"), {*range.upper}});
    if (filter.day)
        add({QStringLiteral("day = ?"), {filter.day->toString(Qt::ISODate)}});
    if (!filter.languageId.isEmpty())
        add({QStringLiteral("language = ?"), {filter.languageId}});
    for (const QString &term : terms) {
        // "+id" keeps SQLite from fetching the scans by the ids in the set.
        const Sql words = wordsMatch(term, range);
        // UNION ALL gives a scan found in both indexes twice, which makes no difference to IN.
        if (indexed(term)) {
            const Sql trigrams = trigramsMatch(term, range);
            add({QStringLiteral("%1 IN (%2 UNION ALL %3)")
                     .arg(term == fewMatches ? QStringLiteral("id") : QStringLiteral("+id"), words.text, trigrams.text),
                 words.values + trigrams.values});
        } else if (hasAsciiLetter(term)) {
            // LIKE folds the case of ASCII letters, as the indexes do.
            add({QStringLiteral("(+id IN (%1) OR text LIKE ? ESCAPE '\\')").arg(words.text),
                 words.values + QVariantList{scan_search::likeAnywhere(term)}});
        } else {
            // Nothing to fold: a plain search for the characters, quicker than LIKE.
            add({QStringLiteral("(+id IN (%1) OR instr(text, ?) > 0)").arg(words.text),
                 words.values + QVariantList{term}});
        }
    }
    if (!conditions.isEmpty())
        where.text = QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return where;
}

bool indexed(const QString &term)
{
    return scan_search::characters(term) >= 3;
}

QList<Sql> newestAt(const QString &term, const IdRange &range, int n)
{
    QList<Sql> queries{wordsMatch(term, range), trigramsMatch(term, range)};
    // n counts from 1: n = 50 skips 49 rows, so a row means at least 50 matches in that index. The
    // indexes are counted apart, and a scan found in both counts in each.
    for (Sql &query : queries) {
        query.text += QStringLiteral(" ORDER BY rowid DESC LIMIT 1 OFFSET ?");
        query.values.append(n - 1);
    }
    return queries;
}

} // namespace scrivio::scan_query
