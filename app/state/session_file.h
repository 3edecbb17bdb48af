#pragma once

#include <QString>

namespace scrivio::session_file {

// The saved scanned text: one small JSON document {"format": "scrivio-session",
// "version": 1, "text": "..."}, so that a truncated or foreign file is recognised as such.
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

Loaded load(const QString &path);

struct SaveResult {
    bool saved = false;
    bool diskFull = false; // the failure is a full disk
    QString error;         // why it failed
};

// Writes the text atomically: into a new file beside it, renamed over the old one only once every
// byte is on the disk, so that a crash, a full disk or a failed write leaves the previous file as
// it was. The file and its folder are made the user's alone. Safe to call from any thread.
SaveResult save(const QString &path, const QString &text);

// Renames an unreadable file to an unused name beside it, so that nothing that could still be
// rescued is overwritten. Answers the new path, or "" when it could not be renamed. Never opens
// the file (it may be a FIFO).
QString keepAside(const QString &path);

} // namespace scrivio::session_file
