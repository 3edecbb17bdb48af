#pragma once

#include <QString>

#include <cstddef>

namespace scrivio {

// What is kept of a text to tell later whether a text is the same one and to name it in a log
// line, without a copy of what may be megabytes: its length, a hash, and its start, as much as
// a log line shows (log_format::kMaxTextLength characters) and one more, by which a log line
// knows not to end inside a character.
class TextFingerprint {
public:
    TextFingerprint() = default;
    explicit TextFingerprint(const QString &text);

    bool operator==(const TextFingerprint &other) const = default;

    // Stands for the text in a log line: the same start and the same length, so that the line
    // as the log keeps it reads the same as with the text itself.
    QString forLogLine() const;

private:
    QString m_start;
    qsizetype m_size = 0;
    std::size_t m_hash = 0;
};

} // namespace scrivio
