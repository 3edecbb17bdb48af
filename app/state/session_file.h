#pragma once

#include "session_journal.h"

#include <QString>
#include <QStringView>

class QTextDocument;

namespace scrivio::session_file {

// The saved scanned text. Version 1, written by earlier releases and by save(): one JSON
// document {"format": "scrivio-session", "version": 1, "text": "..."}. Version 2, written by
// saveWhole(): a line "scrivio-session 2 <generation> <bytes>" then the document's raw text
// (session_raw_text) in UTF-8, read piece by piece into the document, and followed by the
// journal (session_journal) of that generation. Either way a truncated or foreign file is
// recognised as such.
inline constexpr auto kFileName = "scanned_text.json";

// Unreadable: its content is not a saved session, or it is no file at all (a FIFO, a device):
// it is never opened for reading then, so nothing waits on it. CannotOpen: it is there but could
// not be read now (locked, no access, a folder); its content may be fine.
enum class Status { Missing, Loaded, Unreadable, CannotOpen };

struct Loaded {
    Status status = Status::Missing;
    QString text;   // the saved text when Loaded
    QString reason; // why it could not be read
};

// The text a new run restores: the session file and, for version 2, its journal replayed.
Loaded load(const QString &path);

struct Restored {
    Status status = Status::Missing;
    QString reason;           // why it could not be read
    int version = 0;          // of the session file when Loaded
    quint64 generation = 0;   // of a version 2 file: that of the journal that follows it
    qsizetype characters = 0; // the length of the restored text
    session_journal::Replayed journal;
};

// Reads the session file (and its journal) into the document, replacing its content, with no
// undo history; a version 2 file streams in, so that no copy of a large text is held beside the
// document. The document is empty unless Loaded.
Restored restore(const QString &path, QTextDocument *document);

struct SaveResult {
    bool saved = false;
    bool diskFull = false; // the failure is a full disk
    QString error;         // why it failed
    bool followed = true;  // saveWhole, compact: the new file's journal was started
};

// Writes the text atomically: into a new file beside it, renamed over the old one only once every
// byte is on the disk, so that a crash, a full disk or a failed write leaves the previous file as
// it was. The file and its folder are made the user's alone. Safe to call from any thread.
SaveResult save(const QString &path, const QString &text);

// Writes the document's raw text as a version 2 file of that generation (as save() does), then
// starts its empty journal. A crash in between leaves the new file with the journal of the old
// one, which is then old and not replayed.
SaveResult saveWhole(const QString &path, QStringView raw, quint64 generation);

// Writes the session file and its journal of that generation into one new file of the new
// generation and starts its journal: on the writer thread, from the disk alone.
SaveResult compact(const QString &path, quint64 generation, quint64 newGeneration);

// Renames an unreadable file to an unused name beside it, so that nothing that could still be
// rescued is overwritten. Answers the new path, or "" when it could not be renamed. Never opens
// the file (it may be a FIFO).
QString keepAside(const QString &path);

} // namespace scrivio::session_file
