/*
 * Builds and runs the SQL on the words table. Paging and counting share one path: each query term
 * becomes a condition carrying its own values, and the conditions are joined into a WHERE clause.
 * Rows are read and written in one fixed column order, and a folded key, together with the
 * language, decides whether two entries are the same word. No transaction is begun or ended here,
 * so after a failure midway the earlier changes are the caller's to undo.
 */
#include "word_store.h"

#include "scan_query.h"
#include "scan_search.h"
#include "utils/logger_utils.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace scrivio::word_store {

namespace {

// entryAt reads these by position and valuesOf lists them in the same order after the id, so a
// column added or moved here must change there too.
constexpr const char *kColumns = "id, utc_ms, utc_offset, word, language, definition, dictionary, sentence";

WordEntry entryAt(const QSqlQuery &query)
{
    WordEntry entry;
    entry.id = query.value(0).toLongLong();
    entry.time = QDateTime::fromMSecsSinceEpoch(query.value(1).toLongLong(), Qt::UTC);
    entry.utcOffset = query.value(2).toInt();
    entry.word = query.value(3).toString();
    entry.language = query.value(4).toString();
    entry.definition = query.value(5).toString();
    entry.dictionary = query.value(6).toString();
    entry.sentence = query.value(7).toString();
    return entry;
}

// addBindValue fills the placeholders from left to right, so values must stand in the order of the
// question marks, and one bound afterwards goes to the next mark.
void bindAll(QSqlQuery &query, const QVariantList &values)
{
    for (const QVariant &value : values)
        query.addBindValue(value);
}

// A text column's value: a null string, which Qt SQL binds as NULL, is the empty text.
QString textOf(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// The values of an entry's row after its id, in the order of kColumns, then its key.
QVariantList valuesOf(const WordEntry &entry)
{
    return {entry.time.toMSecsSinceEpoch(), entry.utcOffset,          textOf(entry.word),     textOf(entry.language),
            textOf(entry.definition),       textOf(entry.dictionary), textOf(entry.sentence), textOf(key(entry.word))};
}

bool hasAsciiLetter(const QString &term)
{
    return std::any_of(term.begin(), term.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
}

// The conditions of the entries the query finds, as the scans' search finds them: each term
// (ANDed) as the beginning of a word of the word, definition or sentence (case and diacritics
// folded), or anywhere in one of them: through LIKE, which folds the case of ASCII letters,
// or else as the characters themselves. The list is small: the substring is looked for in
// every row rather than in a trigram index of its own.
QList<scan_query::Sql> matching(const QString &query)
{
    QList<scan_query::Sql> conditions;
    for (const QString &term : scan_search::terms(query)) {
        const bool like = hasAsciiLetter(term);
        const QString anywhere = like ? QStringLiteral("%1 LIKE ? ESCAPE '\\'") : QStringLiteral("instr(%1, ?) > 0");
        const QVariant value = like ? QVariant(scan_search::likeAnywhere(term)) : QVariant(term);
        // Four question marks, four values: the index match first, then the same value for each of
        // the three columns. The star after the term makes the match a prefix one.
        conditions.append({QStringLiteral("(id IN (SELECT rowid FROM words_search WHERE words_search MATCH ?) OR "
                                          "%1 OR %2 OR %3)")
                               .arg(anywhere.arg(QLatin1String("word")), anywhere.arg(QLatin1String("definition")),
                                    anywhere.arg(QLatin1String("sentence"))),
                           {QString(scan_search::ftsString(term) + QLatin1Char('*')), value, value, value}});
    }
    return conditions;
}

scan_query::Sql where(const QList<scan_query::Sql> &conditions)
{
    // Texts and values are gathered in the same pass, so each question mark still meets its own
    // value. With no conditions the text stays empty and the statement covers the whole table.
    scan_query::Sql where;
    QStringList texts;
    for (const scan_query::Sql &condition : conditions) {
        texts.append(condition.text);
        where.values += condition.values;
    }
    if (!texts.isEmpty())
        where.text = QStringLiteral(" WHERE ") + texts.join(QStringLiteral(" AND "));
    return where;
}

} // namespace

QString key(const QString &word)
{
    // E followed by a combining acute accent composes to É, then folds to é, the same key as a
    // typed é. Rows store keys made this way, so a change here could stop old rows matching new
    // words.
    return word.normalized(QString::NormalizationForm_C).toCaseFolded();
}

bool keep(const QSqlDatabase &db, const WordEntry &entry, qint64 *id, QSqlError *error)
{
    QSqlQuery upsert(db);
    // Needs a unique index on language and word_key. On a conflict the row keeps its id but takes
    // the new time, so a word kept again moves to its new place in the list.
    upsert.prepare(QStringLiteral(
        "INSERT INTO words (utc_ms, utc_offset, word, language, definition, dictionary, sentence, word_key)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (language, word_key) DO UPDATE SET utc_ms = excluded.utc_ms,"
        " utc_offset = excluded.utc_offset, word = excluded.word, definition = excluded.definition,"
        " dictionary = excluded.dictionary, sentence = excluded.sentence"));
    bindAll(upsert, valuesOf(entry));
    if (!upsert.exec()) {
        *error = upsert.lastError();
        return false;
    }
    QSqlQuery kept(db);
    // Asks for the id by key, since SQLite does not set its last insert id when the upsert updates
    // a row.
    kept.prepare(QStringLiteral("SELECT id FROM words WHERE language = ? AND word_key = ?"));
    kept.addBindValue(textOf(entry.language));
    kept.addBindValue(textOf(key(entry.word)));
    if (!kept.exec() || !kept.next()) {
        *error = kept.lastError();
        return false;
    }
    *id = kept.value(0).toLongLong();
    return true;
}

bool select(const QSqlDatabase &db, const QString &query, std::optional<qint64> before, int limit,
            QList<WordEntry> *entries)
{
    // With rows (time 100, id 7), (100, 5) and (90, 9), before = 7 gives 5 and then 9: the id
    // settles equal times, so paging neither skips nor repeats them. An id not in the table makes
    // the comparison NULL, which no row passes.
    QList<scan_query::Sql> conditions = matching(query);
    // Keyset paging on (time, id), which the index on it walks.
    if (before)
        conditions.prepend({QStringLiteral("(utc_ms, id) < (SELECT utc_ms, id FROM words WHERE id = ?)"), {*before}});
    const scan_query::Sql sql = where(conditions);
    QSqlQuery select(db);
    select.setForwardOnly(true);
    select.prepare(QStringLiteral("SELECT %1 FROM words%2 ORDER BY utc_ms DESC, id DESC LIMIT ?")
                       .arg(QLatin1String(kColumns), sql.text));
    bindAll(select, sql.values);
    select.addBindValue(limit);
    if (!select.exec()) {
        LoggerUtils::d(QStringLiteral("scan library: words failed: %1").arg(select.lastError().databaseText()));
        return false;
    }
    while (select.next())
        entries->append(entryAt(select));
    return true;
}

int count(const QSqlDatabase &db, const QString &query)
{
    const scan_query::Sql sql = where(matching(query));
    QSqlQuery count(db);
    count.prepare(QStringLiteral("SELECT count(*) FROM words") + sql.text);
    bindAll(count, sql.values);
    if (!count.exec() || !count.next()) {
        LoggerUtils::d(QStringLiteral("scan library: word count failed: %1").arg(count.lastError().databaseText()));
        return -1;
    }
    return count.value(0).toInt();
}

bool take(const QSqlDatabase &db, const QList<qint64> &ids, QList<WordEntry> *removed, QSqlError *error)
{
    for (qint64 id : ids) {
        QSqlQuery select(db);
        select.prepare(QStringLiteral("SELECT %1 FROM words WHERE id = ?").arg(QLatin1String(kColumns)));
        select.addBindValue(id);
        if (!select.exec()) {
            *error = select.lastError();
            return false;
        }
        // An id that is gone, or given twice, finds no row and is passed over, so removed gets
        // each entry once.
        if (!select.next())
            continue;
        removed->append(entryAt(select));
        QSqlQuery remove(db);
        remove.prepare(QStringLiteral("DELETE FROM words WHERE id = ?"));
        remove.addBindValue(id);
        if (!remove.exec()) {
            *error = remove.lastError();
            return false;
        }
    }
    return true;
}

bool put(const QSqlDatabase &db, const QList<WordEntry> &entries, QSqlError *error)
{
    QSqlQuery insert(db);
    for (const WordEntry &entry : entries) {
        // The conflict clause names only language and word_key, so an id already used by another
        // word fails the insert instead of being passed over.
        insert.prepare(QStringLiteral(
            "INSERT INTO words (id, utc_ms, utc_offset, word, language, definition, dictionary, sentence, word_key)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (language, word_key) DO NOTHING"));
        insert.addBindValue(entry.id);
        bindAll(insert, valuesOf(entry));
        if (!insert.exec()) {
            *error = insert.lastError();
            return false;
        }
    }
    return true;
}

} // namespace scrivio::word_store
