/*
 * Keeps scans and words in one SQLite database and answers paged, filtered questions about them.
 * The constructor opens the file, checks and migrates it, and settles a state that no later call
 * changes: unavailable, read only or writable. Reads need one of the last two, writes need
 * writable, and both use the one connection in Private, which Qt allows only on the thread that
 * created it. Changes made of several statements run in one transaction, and changed() or
 * wordsChanged() is emitted only once the change is committed. Each kind of Problem is signalled
 * at most once.
 */
#include "scan_library.h"

#include "scan_library_schema.h"
#include "scan_query.h"
#include "scan_search.h"
#include "utils/logger_utils.h"
#include "word_store.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <limits>
#include <set>

namespace scrivio {

namespace {

// A lock held by another program is waited for this long, then the write is given up: the UI
// thread never hangs on it.
constexpr int kBusyTimeoutMs = 300;

// SQLite's result codes, as Qt SQL gives them (QSqlError::nativeErrorCode).
const QString kCorrupt = QStringLiteral("11");
// No room for a write; writeFailed() tells this kind as diskFull and every other one as notSaved.
const QString kFull = QStringLiteral("13");
// SQLite reads a file only when it is first needed, so this code can come from the first statement
// after an open that succeeded.
const QString kNotADatabase = QStringLiteral("26");

QString uniqueConnectionName()
{
    // Qt keeps connections in one table for the whole process, and adding a name again replaces
    // the older connection. The counter gives each library its own name, so two can be open at
    // once.
    static QAtomicInteger<quint64> next;
    return QStringLiteral("scrivio-scan-library-%1").arg(next.fetchAndAddRelaxed(1));
}

// The first name of "<path>.unreadable-<time>[-n]" that is not taken.
QString asideName(const QString &path)
{
    const QString base = path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The bare name is tried first, then -2, -3 and so on. A name counts as taken when only its
    // -wal file exists, too, because the log is moved to that name as well.
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo::exists(name + QStringLiteral("-wal")); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return name;
}

LibraryScan scanAt(const QSqlQuery &query)
{
    // Reads by position, from 0 for the id to 6 for the text, so the query must select exactly
    // kColumns in that order. The time comes back in UTC, with the offset beside it in its own
    // field.
    LibraryScan scan;
    scan.id = query.value(0).toLongLong();
    scan.time = QDateTime::fromMSecsSinceEpoch(query.value(1).toLongLong(), Qt::UTC);
    scan.utcOffset = query.value(2).toInt();
    scan.languageId = query.value(3).toString();
    scan.deviceId = query.value(4).toString();
    scan.deviceName = query.value(5).toString();
    scan.text = query.value(6).toString();
    return scan;
}

// The order is what scanAt() relies on; a column added or moved here needs the same change there.
constexpr const char *kColumns = "id, utc_ms, utc_offset, language, device_id, device_name, text";

} // namespace

// The connection and the state behind the public methods. q and path must be set before open() is
// called, since tell() emits through q and connect() opens path.
struct ScanLibrary::Private {
    ScanLibrary *q;
    QString path;
    QString connectionName = uniqueConnectionName();
    QSqlDatabase db;
    // Each early return in open() leaves this at unavailable, so reads then give nothing and
    // writes are refused.
    State state = State::unavailable;
    bool opening = true;
    // Never emptied: a kind of problem told once stays silent for the life of the library, even if
    // writes succeed in between.
    std::set<Problem> told;

    void tell(Problem problem, const QString &detail)
    {
        if (!told.insert(problem).second)
            return;
        // While the library opens nobody listens yet: what it finds is told from the event loop.
        if (opening) {
            // With q as the context object, the queued call is dropped if the library is destroyed
            // first, so the captured this is never used after its end.
            QMetaObject::invokeMethod(
                q, [this, problem, detail] { emit q->problem(problem, detail); }, Qt::QueuedConnection);
        } else {
            emit q->problem(problem, detail);
        }
    }

    bool exec(const QString &sql, QSqlError *error = nullptr)
    {
        // For statements without values whose rows are not needed. The error is written only on a
        // failure, so a caller's earlier error is not cleared by a success.
        QSqlQuery query(db);
        const bool done = query.exec(sql);
        if (!done && error)
            *error = query.lastError();
        return done;
    }

    bool connect()
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(path);
        // Connection options count only when the connection opens, so they are set before open().
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        return db.open();
    }

    void disconnect()
    {
        if (db.isOpen())
            db.close();
        // removeDatabase() expects no QSqlDatabase or query to be using the connection any more.
        // The member is therefore replaced by an empty one first, and callers must have let their
        // queries go.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
    }

    // Whether the file is a readable database; unreadable tells a file to keep aside from one that
    // cannot be read now (locked, no permission). The check reads the whole of the scans, which
    // hold the text, and the pages of the schema (where a file cut short is found); not the
    // search indexes, which are built from the scans and would make the check three times as
    // long.
    bool check(bool *unreadable, QString *why)
    {
        *unreadable = false;
        // Takes the kind of failure from the result code: only "not a database" and "corrupt" mark
        // the file as unreadable. Any other code, such as that of a lock, leaves it false and the
        // file in its place.
        const auto failed = [&](const QSqlError &error) {
            *unreadable = error.nativeErrorCode() == kNotADatabase || error.nativeErrorCode() == kCorrupt;
            *why = error.text();
            return false;
        };
        // Also covers a failed connect(), whose result open() does not look at the first time.
        if (!db.isOpen())
            return failed(db.lastError());
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'scans'"))
            || !query.next())
            return failed(query.lastError());
        // The value is taken before finish(), after which the query has no current row.
        const bool hasScans = query.value(0).toInt() > 0;
        query.finish();
        // A file without the scans table, such as a new and empty one, is checked as a whole,
        // since there is no table to name.
        if (!query.exec(hasScans ? QStringLiteral("PRAGMA quick_check(scans)") : QStringLiteral("PRAGMA quick_check")))
            return failed(query.lastError());
        if (query.next() && query.value(0).toString() == QLatin1String("ok"))
            return true;
        *unreadable = true;
        *why = QStringLiteral("quick_check: %1").arg(query.value(0).toString());
        return false;
    }

    // Renames the unreadable file, with its write-ahead log, to a name not taken.
    bool keepAside(QString *newName)
    {
        // The connection is closed before the files are moved, since some systems refuse to rename
        // an open file and SQLite must not go on using it under its old path.
        disconnect();
        *newName = asideName(path);
        if (!QFile::rename(path, *newName))
            return false;
        // The log can hold commits that are not yet in the main file. It keeps the matching name
        // because SQLite looks for it as the database's name with -wal added.
        const QString wal = path + QStringLiteral("-wal");
        if (QFileInfo::exists(wal))
            QFile::rename(wal, *newName + QStringLiteral("-wal"));
        // This file is only an index of the log, which SQLite builds again when needed, so it is
        // not kept.
        QFile::remove(path + QStringLiteral("-shm"));
        return true;
    }

    void open()
    {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder)) {
            LoggerUtils::d(QStringLiteral("scan library: cannot create the folder %1").arg(folder));
            tell(Problem::notSaved, QStringLiteral("cannot create the folder %1").arg(folder));
            return;
        }
        connect();
        bool unreadable = false;
        QString why;
        if (!check(&unreadable, &why)) {
            // Only a file known to be unreadable is renamed; one that is locked or not permitted
            // stays, as it may open at the next start.
            if (!unreadable) {
                LoggerUtils::d(QStringLiteral("scan library: cannot open %1: %2").arg(path, why));
                tell(Problem::notSaved, why);
                return;
            }
            QString newName;
            if (!keepAside(&newName)) {
                LoggerUtils::d(QStringLiteral("scan library: unreadable (%1), cannot be renamed").arg(why));
                tell(Problem::notSaved, why);
                return;
            }
            LoggerUtils::d(QStringLiteral("scan library: unreadable (%1), kept aside as %2").arg(why, newName));
            tell(Problem::keptAside, newName);
            // The path is free after the rename, so connect() makes an empty database there, which
            // passes the same check and then goes on to the version test below.
            if (!connect() || !check(&unreadable, &why)) {
                LoggerUtils::d(QStringLiteral("scan library: cannot start a new one: %1").arg(why));
                tell(Problem::notSaved, why);
                return;
            }
        }

        const int version = scan_library_schema::version(db);
        if (version > kSchemaVersion) {
            // The connection itself now refuses writes, besides the test in writable(); pages,
            // counts and words can still be read.
            exec(QStringLiteral("PRAGMA query_only = ON"));
            state = State::readOnly;
            LoggerUtils::d(
                QStringLiteral("scan library: schema %1 is newer than %2, read only").arg(version).arg(kSchemaVersion));
            tell(Problem::newerVersion, QString());
            return;
        }
        // The write-ahead log once migrated: a failed migration leaves the file as it was, to the
        // byte.
        QSqlError error;
        // SQLite does not store this setting in the file, so it is made at every open, and before
        // the migration so that the migration's commits are covered too.
        if (!exec(QStringLiteral("PRAGMA synchronous = FULL"), &error)) {
            LoggerUtils::d(QStringLiteral("scan library: cannot set synchronous writes: %1").arg(error.text()));
            tell(Problem::notSaved, error.text());
            return;
        }
        if (version < kSchemaVersion) {
            if (const QString failed = scan_library_schema::migrate(db, version, kSchemaVersion); !failed.isEmpty()) {
                LoggerUtils::d(QStringLiteral("scan library: migration from %1 failed: %2").arg(version).arg(failed));
                tell(Problem::notSaved, failed);
                return;
            }
            LoggerUtils::d(QStringLiteral("scan library: migrated from %1 to %2").arg(version).arg(kSchemaVersion));
        }
        QSqlQuery mode(db);
        if (!mode.exec(QStringLiteral("PRAGMA journal_mode = WAL")) || !mode.next()
            || mode.value(0).toString() != QLatin1String("wal")) {
            why = mode.lastError().isValid() ? mode.lastError().text() : QStringLiteral("no write-ahead log");
            LoggerUtils::d(QStringLiteral("scan library: cannot set the journal: %1").arg(why));
            tell(Problem::notSaved, why);
            return;
        }
        // Reached only when the check, the version, the synchronous setting, any migration and the
        // journal mode have all succeeded.
        state = State::writable;
    }

    // A write that failed: told once for each kind, the next write tries again.
    void writeFailed(const char *what, const QSqlError &error)
    {
        // The log gets a line for each failure, while tell() lets only the first of a kind
        // through.
        const bool full = error.nativeErrorCode() == kFull;
        LoggerUtils::d(QStringLiteral("scan library: %1 failed (%2): %3")
                           .arg(QLatin1String(what), error.nativeErrorCode(), error.databaseText()));
        tell(full ? Problem::diskFull : Problem::notSaved, error.text());
    }

    bool writable(const char *what)
    {
        // Every write asks this first and returns its own failure value on false. A refusal is
        // logged but not told as a problem, since open() has already told why.
        if (state == State::writable)
            return true;
        LoggerUtils::d(
            QStringLiteral("scan library: %1 not done, the library is %2")
                .arg(QLatin1String(what),
                     state == State::readOnly ? QStringLiteral("read only") : QStringLiteral("unavailable")));
        return false;
    }

    bool readable() const { return state != State::unavailable; }

    // The ids the scans of a filter are among: before the given one, and within the day's when
    // it has a day. False when there can be none.
    bool rangeOf(const ScanFilter &filter, std::optional<qint64> before, scan_query::IdRange *range) const
    {
        // The range runs from lower, included, to upper, left out. With before at 50 and no day it
        // is everything under 50.
        range->upper = before;
        if (!filter.day)
            return true;
        QSqlQuery query(db);
        // min and max over no rows still give one row, holding null; this is how a day without
        // scans is recognised.
        query.prepare(QStringLiteral("SELECT min(id), max(id) FROM scans WHERE day = ?"));
        query.addBindValue(filter.day->toString(Qt::ISODate));
        if (!query.exec() || !query.next() || query.value(0).isNull())
            return false;
        range->lower = query.value(0).toLongLong();
        // The + 1 keeps the day's last scan inside the open end. For a day with ids 40 to 55,
        // before 50 gives 40 to 49, no before gives 40 to 55, and before 40 leaves nothing, so the
        // result is false.
        range->upper = std::min(before.value_or(std::numeric_limits<qint64>::max()), query.value(1).toLongLong() + 1);
        return *range->lower < *range->upper;
    }

    // The lowest id of the window under range.upper that holds the newest n matches of term
    // through one of its indexes at least; none when fewer are left in range.
    std::optional<qint64> windowBottom(const QString &term, const scan_query::IdRange &range, int n) const
    {
        // Each statement looks in one index for its nth newest match. The highest id wins because
        // it makes the smallest window: answers of 120 and 300 give 300. A statement without a row
        // adds nothing, and if none has one the result stays empty.
        std::optional<qint64> bottom;
        for (const scan_query::Sql &sql : scan_query::newestAt(term, range, n)) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            query.prepare(sql.text);
            for (const QVariant &value : sql.values)
                query.addBindValue(value);
            if (query.exec() && query.next())
                bottom = std::max(bottom.value_or(0), query.value(0).toLongLong());
        }
        return bottom;
    }

    // Appends to hits the newest scans, at most limit, the filter finds in range.
    bool select(const ScanFilter &filter, const scan_query::IdRange &range, const QStringList &terms,
                const QString &fewMatches, int limit, QList<ScanHit> *hits) const
    {
        // fewMatches, when not empty, names a term with few matches left in the range, for where()
        // to use; page() passes it for its last window only.
        const scan_query::Sql where = scan_query::where(filter, range, terms, fewMatches);
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(
            QStringLiteral("SELECT %1 FROM scans%2 ORDER BY id DESC LIMIT ?").arg(QLatin1String(kColumns), where.text));
        for (const QVariant &value : where.values)
            query.addBindValue(value);
        // Bound last because its placeholder stands after those of the condition.
        query.addBindValue(limit);
        if (!query.exec()) {
            LoggerUtils::d(QStringLiteral("scan library: page failed: %1").arg(query.lastError().databaseText()));
            return false;
        }
        while (query.next()) {
            ScanHit hit{scanAt(query), {}};
            // The places of the terms are worked out here from the text itself, so each hit
            // carries them with its scan.
            hit.matches = scan_search::matches(hit.scan.text, terms);
            hits->append(std::move(hit));
        }
        return true;
    }

    bool insert(QSqlQuery &query, const LibraryScan &scan, bool withId)
    {
        // Without an id SQLite chooses the next one, as journal() wants; with it a removed scan
        // gets its old id back, and so its old place in pages ordered by id. The values are bound
        // by position, so the calls below must follow the column order.
        query.prepare(withId ? QStringLiteral("INSERT INTO scans (id, utc_ms, utc_offset, day, language, device_id,"
                                              " device_name, text) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                             : QStringLiteral("INSERT INTO scans (utc_ms, utc_offset, day, language, device_id,"
                                              " device_name, text) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        if (withId)
            query.addBindValue(scan.id);
        query.addBindValue(scan.time.toMSecsSinceEpoch());
        query.addBindValue(scan.utcOffset);
        // The day is stored as ISO text, the same form rangeOf() binds to find it.
        query.addBindValue(scan.localDay().toString(Qt::ISODate));
        query.addBindValue(scan.languageId);
        query.addBindValue(scan.deviceId);
        query.addBindValue(scan.deviceName);
        query.addBindValue(scan.text);
        return query.exec();
    }

    // Runs body in one transaction, committed when it returns true; false and the error else.
    template<typename Body>
    bool transaction(QSqlError *error, Body body)
    {
        // IMMEDIATE takes the write lock at the start, so a wait for another program happens here
        // and not halfway through the body, and nobody else can write between its reads and its
        // deletes.
        if (!exec(QStringLiteral("BEGIN IMMEDIATE"), error))
            return false;
        // The rollback is run without the error argument, so the error set by the body reaches the
        // caller.
        if (!body(error)) {
            exec(QStringLiteral("ROLLBACK"));
            return false;
        }
        // A commit that fails can leave the transaction open, and the next BEGIN would then be
        // refused; the rollback ends it.
        if (!exec(QStringLiteral("COMMIT"), error)) {
            exec(QStringLiteral("ROLLBACK"));
            return false;
        }
        return true;
    }

    // Deletes the scans that match a fixed condition with its values; how many, -1 on a failure.
    int deleteWhere(const char *what, const QString &condition, const QVariantList &values)
    {
        if (!writable(what))
            return -1;
        QSqlQuery query(db);
        // The condition becomes part of the statement as it stands, so it must be fixed text, with
        // what varies passed in values.
        query.prepare(QStringLiteral("DELETE FROM scans WHERE ") + condition);
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec()) {
            writeFailed(what, query.lastError());
            return -1;
        }
        return query.numRowsAffected();
    }
};

ScanLibrary::ScanLibrary(const QString &path, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    d->path = path;
    // Nothing can be connected to the signals yet, so problems found in here are queued by tell()
    // until opening is cleared below.
    d->open();
    d->opening = false;
}

ScanLibrary::~ScanLibrary()
{
    d->disconnect();
}

ScanLibrary::State ScanLibrary::state() const
{
    return d->state;
}

std::optional<qint64> ScanLibrary::journal(const LibraryScan &scan)
{
    if (!d->writable("journal"))
        return std::nullopt;
    // One statement outside a transaction: SQLite commits it, with the rows the triggers add to
    // the search, before it returns, synced to the disk (synchronous FULL).
    QSqlQuery query(d->db);
    if (!d->insert(query, scan, false)) {
        d->writeFailed("journal", query.lastError());
        return std::nullopt;
    }
    // Read before changed() is emitted, since a slot could write to the same connection and move
    // the last id on.
    const qint64 id = query.lastInsertId().toLongLong();
    emit changed();
    return id;
}

QList<ScanHit> ScanLibrary::page(const ScanFilter &filter, std::optional<qint64> before, int limit) const
{
    QList<ScanHit> hits;
    scan_query::IdRange range;
    // A limit of 0 or less ends here, because SQLite takes a negative LIMIT as no limit at all.
    if (!d->readable() || limit <= 0 || !d->rangeOf(filter, before, &range))
        return hits;
    const QStringList terms = scan_search::terms(filter.query);
    QString driver;
    // The longest indexed term is likely to be the rarest, so it drives the search; of two equally
    // long ones the first is kept.
    for (const QString &term : terms) {
        if (scan_query::indexed(term) && term.size() > driver.size())
            driver = term;
    }
    // No term can be looked up in an index, or there is none at all, so one query over the whole
    // range checks the terms scan by scan.
    if (driver.isEmpty()) {
        d->select(filter, range, terms, {}, limit, &hits);
        return hits;
    }
    // Looking a common term up in the set of all its matches costs as much as it has; the page is
    // looked for in a window of the newest matches of the longest term instead, then in a
    // larger one under it, until it is full. The last window, to the end, holds few of them.
    for (int window = std::max(limit, 16) * 4; hits.size() < limit; window *= 4) {
        // For a limit of 50 the windows hold 200, 800, then 3200 matches of the driver; for a
        // small limit they start at 64. They are larger than the page because the other terms and
        // the filter may turn many of them down.
        const std::optional<qint64> bottom = d->windowBottom(driver, range, window);
        scan_query::IdRange part = range;
        // No bottom means fewer matches are left than the window asks for; a bottom at or under
        // the lower end means the window already covers the range. Either way this pass takes all
        // that is left.
        const bool last = !bottom || (range.lower && *bottom <= *range.lower);
        if (!last)
            part.lower = bottom;
        // Only the places still free are asked for. If a window gives 12 of 50, the next is asked
        // for 38. A failed query ends the loop with the hits found so far.
        if (!d->select(filter, part, terms, last ? driver : QString(), limit - int(hits.size()), &hits) || last)
            break;
        // The bottom was included in this window and is left out of the next, so no scan comes
        // twice or is missed. As each window lies under the one before, the hits stay newest
        // first.
        range.upper = part.lower;
    }
    return hits;
}

int ScanLibrary::count(const ScanFilter &filter) const
{
    scan_query::IdRange range;
    // Counts all the filter finds, not just the scans under some page's position, so no upper id
    // is given.
    if (!d->readable() || !d->rangeOf(filter, std::nullopt, &range))
        return 0;
    const scan_query::Sql where = scan_query::where(filter, range, scan_search::terms(filter.query));
    QSqlQuery query(d->db);
    query.prepare(QStringLiteral("SELECT count(*) FROM scans") + where.text);
    for (const QVariant &value : where.values)
        query.addBindValue(value);
    if (!query.exec() || !query.next()) {
        LoggerUtils::d(QStringLiteral("scan library: count failed: %1").arg(query.lastError().databaseText()));
        return 0;
    }
    return query.value(0).toInt();
}

QList<QDate> ScanLibrary::days() const
{
    QList<QDate> days;
    if (!d->readable())
        return days;
    QSqlQuery query(d->db);
    query.setForwardOnly(true);
    // ISO dates sort as text in the order of time, so the newest day comes first.
    if (query.exec(QStringLiteral("SELECT DISTINCT day FROM scans ORDER BY day DESC"))) {
        while (query.next())
            days.append(QDate::fromString(query.value(0).toString(), Qt::ISODate));
    }
    return days;
}

QStringList ScanLibrary::languages() const
{
    QStringList languages;
    if (!d->readable())
        return languages;
    QSqlQuery query(d->db);
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT DISTINCT language FROM scans ORDER BY language"))) {
        while (query.next())
            languages.append(query.value(0).toString());
    }
    return languages;
}

QList<LibraryScan> ScanLibrary::remove(const QList<qint64> &ids)
{
    QList<LibraryScan> removed;
    if (ids.isEmpty() || !d->writable("remove"))
        return removed;
    QSqlError error;
    // Each scan is read before it is deleted, so the result holds all that restore() needs to put
    // it back.
    const bool done = d->transaction(&error, [&](QSqlError *failure) {
        for (qint64 id : ids) {
            QSqlQuery select(d->db);
            select.prepare(QStringLiteral("SELECT %1 FROM scans WHERE id = ?").arg(QLatin1String(kColumns)));
            select.addBindValue(id);
            if (!select.exec()) {
                *failure = select.lastError();
                return false;
            }
            // An id that is not there is skipped and is no failure. This also covers an id given
            // twice: its row is gone by the second time.
            if (!select.next())
                continue;
            removed.append(scanAt(select));
            QSqlQuery remove(d->db);
            remove.prepare(QStringLiteral("DELETE FROM scans WHERE id = ?"));
            remove.addBindValue(id);
            if (!remove.exec()) {
                *failure = remove.lastError();
                return false;
            }
        }
        return true;
    });
    // The rollback has brought the scans back, so those collected so far must not be returned as
    // removed.
    if (!done) {
        d->writeFailed("remove", error);
        return {};
    }
    if (!removed.isEmpty())
        emit changed();
    return removed;
}

bool ScanLibrary::restore(const QList<LibraryScan> &scans)
{
    // Asked before the list is looked at, so even an empty list gives false when the library
    // cannot be written.
    if (!d->writable("restore"))
        return false;
    if (scans.isEmpty())
        return true;
    QSqlError error;
    const bool done = d->transaction(&error, [&](QSqlError *failure) {
        QSqlQuery query(d->db);
        for (const LibraryScan &scan : scans) {
            // One scan that cannot be inserted undoes the whole call; the scans come back together
            // or not at all.
            if (!d->insert(query, scan, true)) {
                *failure = query.lastError();
                return false;
            }
        }
        return true;
    });
    if (!done) {
        d->writeFailed("restore", error);
        return false;
    }
    emit changed();
    return true;
}

int ScanLibrary::applyRetention(Retention retention, const QDateTime &now)
{
    int days = 0;
    switch (retention) {
    case Retention::everything:
        return 0;
    case Retention::year:
        days = 365;
        break;
    case Retention::thirtyDays:
        days = 30;
        break;
    }
    // The cut-off is a moment and not the start of a day: at noon, thirtyDays keeps what was
    // scanned from noon thirty days ago, and a scan exactly at that moment stays.
    const qint64 oldest = now.addDays(-days).toMSecsSinceEpoch();
    const int removed = d->deleteWhere("retention", QStringLiteral("utc_ms < ?"), {oldest});
    if (removed > 0)
        emit changed();
    // The -1 of a failed delete becomes 0 for the caller; deleteWhere() has already logged it and
    // passed it to tell().
    return std::max(removed, 0);
}

bool ScanLibrary::forgetAll()
{
    if (!d->writable("forget all"))
        return false;
    // The text is private: no copy of it is left in the file, in freed pages (vacuumed away) or
    // in the write-ahead log (emptied).
    int removed = 0;
    QSqlError error;
    const bool done = d->transaction(&error, [&](QSqlError *failure) {
        // A negative count is the sign of a failure and makes transaction() roll back.
        removed = scan_library_schema::deleteAll(d->db, failure);
        return removed >= 0;
    });
    if (!done) {
        d->writeFailed("forget all", error);
        return false;
    }
    // VACUUM cannot run inside a transaction, so it waits for the commit. In this journal mode it
    // writes the rebuilt pages to the log, which is why the log is emptied after it and not
    // before.
    if (!d->exec(QStringLiteral("VACUUM"), &error)
        || !d->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), &error))
        LoggerUtils::d(QStringLiteral("scan library: vacuum after forgetting failed: %1").arg(error.databaseText()));
    if (removed > 0)
        emit changed();
    return true;
}

std::optional<qint64> ScanLibrary::keepWord(const WordEntry &entry)
{
    if (!d->writable("keep word"))
        return std::nullopt;
    qint64 id = 0;
    QSqlError error;
    // The id is filled in by the body but returned only after the commit, so a caller never holds
    // the id of a word that was rolled back.
    if (!d->transaction(&error, [&](QSqlError *failure) { return word_store::keep(d->db, entry, &id, failure); })) {
        d->writeFailed("keep word", error);
        return std::nullopt;
    }
    emit wordsChanged();
    return id;
}

QList<WordEntry> ScanLibrary::words(const QString &query, std::optional<qint64> before, int limit) const
{
    QList<WordEntry> entries;
    if (d->readable() && limit > 0)
        word_store::select(d->db, query, before, limit, &entries);
    return entries;
}

int ScanLibrary::wordCount(const QString &query) const
{
    // A negative count from the store is given as 0, the same as for a library that cannot be
    // read.
    return d->readable() ? std::max(word_store::count(d->db, query), 0) : 0;
}

QList<WordEntry> ScanLibrary::removeWords(const QList<qint64> &ids)
{
    QList<WordEntry> removed;
    if (ids.isEmpty() || !d->writable("remove words"))
        return removed;
    QSqlError error;
    // As in remove(), the entries come back for a later restoreWords(), and after a failure an
    // empty list is returned in place of those already taken.
    if (!d->transaction(&error, [&](QSqlError *failure) { return word_store::take(d->db, ids, &removed, failure); })) {
        d->writeFailed("remove words", error);
        return {};
    }
    if (!removed.isEmpty())
        emit wordsChanged();
    return removed;
}

bool ScanLibrary::restoreWords(const QList<WordEntry> &entries)
{
    if (!d->writable("restore words"))
        return false;
    if (entries.isEmpty())
        return true;
    QSqlError error;
    // All entries go in through one transaction, so wordsChanged() is emitted once for the whole
    // list, and not at all if one of them fails.
    if (!d->transaction(&error, [&](QSqlError *failure) { return word_store::put(d->db, entries, failure); })) {
        d->writeFailed("restore words", error);
        return false;
    }
    emit wordsChanged();
    return true;
}

} // namespace scrivio
