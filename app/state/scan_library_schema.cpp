#include "scan_library_schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <array>
#include <span>

namespace scrivio::scan_library_schema {

namespace {

// Version 1: the scans, paged newest first by id, alone or on a day or in a language.
constexpr std::array kVersion1{
    "CREATE TABLE scans (id INTEGER PRIMARY KEY, utc_ms INTEGER NOT NULL, utc_offset INTEGER NOT NULL,"
    " day TEXT NOT NULL, language TEXT NOT NULL, device_id TEXT NOT NULL, device_name TEXT NOT NULL,"
    " text TEXT NOT NULL)",
    "CREATE INDEX scans_by_day ON scans (day, id)",
    "CREATE INDEX scans_by_language ON scans (language, id)",
};

constexpr const char *kDeletedTrigger =
    "CREATE TRIGGER scans_deleted AFTER DELETE ON scans BEGIN"
    " INSERT INTO scans_words (scans_words, rowid, text) VALUES ('delete', old.id, old.text);"
    " INSERT INTO scans_trigrams (scans_trigrams, rowid, text) VALUES ('delete', old.id, old.text); END";

// Version 2: the search. Two indexes over the text, holding no copy of it: words (case and
// diacritics folded) and trigrams (any substring of three characters or more, for scripts
// written without spaces). Triggers keep them in step with the scans; the ones already there
// are indexed.
constexpr std::array kVersion2{
    "CREATE VIRTUAL TABLE scans_words USING fts5 (text, content='scans', content_rowid='id',"
    " tokenize='unicode61 remove_diacritics 2')",
    "CREATE VIRTUAL TABLE scans_trigrams USING fts5 (text, content='scans', content_rowid='id',"
    " tokenize='trigram')",
    "CREATE TRIGGER scans_inserted AFTER INSERT ON scans BEGIN"
    " INSERT INTO scans_words (rowid, text) VALUES (new.id, new.text);"
    " INSERT INTO scans_trigrams (rowid, text) VALUES (new.id, new.text); END",
    kDeletedTrigger,
    "CREATE TRIGGER scans_updated AFTER UPDATE OF text ON scans BEGIN"
    " INSERT INTO scans_words (scans_words, rowid, text) VALUES ('delete', old.id, old.text);"
    " INSERT INTO scans_trigrams (scans_trigrams, rowid, text) VALUES ('delete', old.id, old.text);"
    " INSERT INTO scans_words (rowid, text) VALUES (new.id, new.text);"
    " INSERT INTO scans_trigrams (rowid, text) VALUES (new.id, new.text); END",
    "INSERT INTO scans_words (scans_words) VALUES ('rebuild')",
    "INSERT INTO scans_trigrams (scans_trigrams) VALUES ('rebuild')",
};

// Version 3: the learner's word list, a glossary: each word once in each language (word_key is
// the word case-folded, as the library compares it), paged newest first and searched by its
// words (case and diacritics folded) in the word, its definition and its sentence.
constexpr std::array kVersion3{
    "CREATE TABLE words (id INTEGER PRIMARY KEY, utc_ms INTEGER NOT NULL, utc_offset INTEGER NOT NULL,"
    " word TEXT NOT NULL, language TEXT NOT NULL, definition TEXT NOT NULL, dictionary TEXT NOT NULL,"
    " sentence TEXT NOT NULL, word_key TEXT NOT NULL)",
    "CREATE INDEX words_by_time ON words (utc_ms, id)",
    "CREATE UNIQUE INDEX words_by_key ON words (language, word_key)",
    "CREATE VIRTUAL TABLE words_search USING fts5 (word, definition, sentence, content='words',"
    " content_rowid='id', tokenize='unicode61 remove_diacritics 2')",
    "CREATE TRIGGER words_inserted AFTER INSERT ON words BEGIN"
    " INSERT INTO words_search (rowid, word, definition, sentence)"
    " VALUES (new.id, new.word, new.definition, new.sentence); END",
    "CREATE TRIGGER words_deleted AFTER DELETE ON words BEGIN"
    " INSERT INTO words_search (words_search, rowid, word, definition, sentence)"
    " VALUES ('delete', old.id, old.word, old.definition, old.sentence); END",
    "CREATE TRIGGER words_updated AFTER UPDATE OF word, definition, sentence ON words BEGIN"
    " INSERT INTO words_search (words_search, rowid, word, definition, sentence)"
    " VALUES ('delete', old.id, old.word, old.definition, old.sentence);"
    " INSERT INTO words_search (rowid, word, definition, sentence)"
    " VALUES (new.id, new.word, new.definition, new.sentence); END",
    "INSERT INTO words_search (words_search) VALUES ('rebuild')",
};

std::span<const char *const> stepTo(int version)
{
    switch (version) {
    case 1:
        return kVersion1;
    case 2:
        return kVersion2;
    case 3:
        return kVersion3;
    default:
        return {};
    }
}

// "" when done, else the error.
QString run(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return {};
    return query.lastError().text();
}

} // namespace

int version(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

QString migrate(QSqlDatabase &db, int from, int to)
{
    if (const QString error = run(db, QStringLiteral("BEGIN IMMEDIATE")); !error.isEmpty())
        return error;
    for (int step = from + 1; step <= to; ++step) {
        for (const char *statement : stepTo(step)) {
            if (const QString error = run(db, QString::fromLatin1(statement)); !error.isEmpty()) {
                run(db, QStringLiteral("ROLLBACK"));
                return QStringLiteral("version %1: %2").arg(step).arg(error);
            }
        }
    }
    // The pragma takes no bound value; the version is a number of this program's.
    QString error = run(db, QStringLiteral("PRAGMA user_version = %1").arg(to));
    if (error.isEmpty())
        error = run(db, QStringLiteral("COMMIT"));
    if (!error.isEmpty())
        run(db, QStringLiteral("ROLLBACK"));
    return error;
}

int deleteAll(QSqlDatabase &db, QSqlError *error)
{
    // The indexes are emptied whole rather than a scan at a time through the trigger, which is
    // slow and leaves the words in the indexes' older segments until they are merged.
    QSqlQuery query(db);
    int deleted = -1;
    const bool done = query.exec(QStringLiteral("DROP TRIGGER scans_deleted"))
        && query.exec(QStringLiteral("DELETE FROM scans")) && (deleted = query.numRowsAffected()) >= 0
        && query.exec(QStringLiteral("INSERT INTO scans_words (scans_words) VALUES ('delete-all')"))
        && query.exec(QStringLiteral("INSERT INTO scans_trigrams (scans_trigrams) VALUES ('delete-all')"))
        && query.exec(QString::fromLatin1(kDeletedTrigger));
    if (done)
        return deleted;
    *error = query.lastError();
    return -1;
}

} // namespace scrivio::scan_library_schema
