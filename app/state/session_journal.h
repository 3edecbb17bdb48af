#pragma once

#include "session_raw_text.h"
#include "utils/checked_write.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace scrivio::session_journal {

// The changes made since the saved session was last written whole, beside it, so that a change
// costs a small record on the disk rather than the whole text. It starts with the generation of
// the session file it follows (a journal of another one is old: its changes are in the session
// file already), then holds one record per change, in raw document positions
// (session_raw_text): position, removed count, inserted text, and a checksum, so that a record
// cut off by a crash is recognised and left out.
QString pathFor(const QString &sessionPath);

// One record, to append.
QByteArray record(const session_raw_text::Edit &edit);

enum class Status {
    Missing,    // no journal
    Old,        // a journal of another session file: nothing to replay
    Read,       // every record replayed
    Torn,       // every record replayed but the last, cut off by a crash
    Unreadable, // not a journal, or a damaged record before the end: replayed up to that record
    CannotOpen, // there, but not readable now
};

struct Replayed {
    Status status = Status::Missing;
    qsizetype edits = 0; // records replayed
    QString reason;      // why it was Torn, Unreadable or CannotOpen
};

// Replays the journal of that generation through apply, which answers false for an edit that
// does not fit (the journal is then Unreadable).
Replayed replay(const QString &path, quint64 generation,
                const std::function<bool(const session_raw_text::Edit &)> &apply);

// The size of the records in the journal at path.
qint64 changesSize(const QString &path);

// Starts an empty journal following the session file of that generation (atomically, replacing
// whatever journal was there).
CheckedWrite start(const QString &path, quint64 generation);

// Appends records to a started journal and syncs them to the disk. On a failure the journal is
// cut back to what it held, as far as it can be.
CheckedWrite append(const QString &path, const QByteArray &records);

} // namespace scrivio::session_journal
