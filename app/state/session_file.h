#pragma once

#include <QString>

namespace scrivio::session_file {

// The saved scanned text: one small JSON document {"format": "scrivio-session",
// "version": 1, "text": "..."}, so that a truncated or foreign file is recognised as such.
inline constexpr auto kFileName = "scanned_text.json";

// Unreadable: its content is not a saved session. CannotOpen: it is there but could not be
// read now (locked, no access); its content may be fine.
enum class Status { Missing, Loaded, Unreadable, CannotOpen };

struct Loaded {
    Status status = Status::Missing;
    QString text;   // the saved text when Loaded
    QString reason; // why it could not be read
};

Loaded load(const QString &path);

// Writes the text atomically (a crash leaves the previous file whole). On failure, answers
// false and the reason in *error. Safe to call from any thread.
bool save(const QString &path, const QString &text, QString *error);

// Renames an unreadable file to an unused name beside it, so that nothing that could still be
// rescued is overwritten. Answers the new path, or "" when it could not be renamed.
QString keepAside(const QString &path);

} // namespace scrivio::session_file
