#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace scrivio::scan_library_schema {

// The schema version of the library at db (PRAGMA user_version); -1 when it cannot be read.
int version(QSqlDatabase &db);

// Brings the library from version `from` to `to` in one transaction: every step or none, the
// file as it was on a failure. "" when done, else what failed.
QString migrate(QSqlDatabase &db, int from, int to);

// Deletes every scan and empties the scans' search indexes (the word list stays), in the transaction the caller began;
// how many scans there were, -1 on a failure (error tells it).
int deleteAll(QSqlDatabase &db, QSqlError *error);

} // namespace scrivio::scan_library_schema
