#pragma once

#include "scan_library.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <optional>

// The SQL of the scan library's word list, on the library's connection: ScanLibrary owns the
// transactions, the faults and the signals.
namespace scrivio::word_store {

// The word as the list compares it: in another case or Unicode form it is the same word.
QString key(const QString &word);

// Keeps the entry, or updates the one of its word and language, in the transaction the caller
// began; its id. False and the error on a failure.
bool keep(const QSqlDatabase &db, const WordEntry &entry, qint64 *id, QSqlError *error);

// Appends to entries the newest, at most limit, that the query finds, older than the entry
// before (none when it is not in the list). False on a failure, which is logged.
bool select(const QSqlDatabase &db, const QString &query, std::optional<qint64> before, int limit,
            QList<WordEntry> *entries);
// How many entries the query finds; -1 on a failure, which is logged.
int count(const QSqlDatabase &db, const QString &query);

// Deletes those of ids that are there, in the transaction the caller began, appending them to
// removed as they were. False and the error on a failure.
bool take(const QSqlDatabase &db, const QList<qint64> &ids, QList<WordEntry> *removed, QSqlError *error);
// Puts entries back with their ids, in the transaction the caller began; an entry whose word has
// been kept again since is left out, the newer one staying. False and the error on a failure (an
// id that is taken among them).
bool put(const QSqlDatabase &db, const QList<WordEntry> &entries, QSqlError *error);

} // namespace scrivio::word_store
