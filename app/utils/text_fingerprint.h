#pragma once

#include <QString>

namespace scrivio {

// What a log line needs of a text that may be megabytes long, without a copy of it: its
// beginning, as much as a log line can show (log_format::kTextStartLength characters), and
// its length. Parts joined with += stand for the texts joined: a log line is built from them
// as from the whole text, whose long parts are never copied.
class TextFingerprint {
public:
    TextFingerprint() = default;
    explicit TextFingerprint(const QString &text);
    // A text known by its beginning, at least its first log_format::kTextStartLength
    // characters (all of it when shorter), and its length.
    TextFingerprint(QStringView start, qsizetype size);

    TextFingerprint &operator+=(const QString &part);
    TextFingerprint &operator+=(const TextFingerprint &part);

    const QString &start() const { return m_start; }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    // The text as a log line carries it: log_format::boundedText of the whole text.
    QString boundedText() const;

private:
    void append(QStringView start, qsizetype size);

    QString m_start;
    qsizetype m_size = 0;
};

} // namespace scrivio
