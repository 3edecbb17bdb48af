#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace scrivio::log_format {

// How much of a long text a log line keeps: enough to recognise it, while a line that quotes
// the whole scanned text on every keystroke cannot fill the disk.
inline constexpr qsizetype kMaxTextLength = 300;
// How much of a text's beginning tells how a log line carries it: kMaxTextLength characters
// and one more, by which the cut knows not to end inside a character.
inline constexpr qsizetype kTextStartLength = kMaxTextLength + 1;

// The most a day's log file grows to: about a hundred thousand bounded lines, far more than a
// day of use writes, while the 31 files together stay around 1 GiB at worst.
inline constexpr qint64 kMaxFileBytes = qint64{32} * 1024 * 1024;

// The program's own folder inside the Documents folder: everything it writes goes there.
QString programFolder(const QString &documentsDir);

// The day-of-month log file: <program folder>/logger_<day>.txt, day without a leading zero.
QString logFilePath(const QString &documentsDir, QDate date);

// The text as a log line carries it: unchanged up to kMaxTextLength characters, else its
// beginning (never half a surrogate pair) followed by "… (N characters)".
QString boundedText(const QString &text);
// The same for a text known by its beginning, at least its first kTextStartLength characters
// (all of it when shorter), and its length.
QString boundedText(QStringView start, qsizetype size);

// A bounded text as a log line writes it: the controls logText escapes, escaped.
QString escapedText(const QString &bounded);

// The text as a log line writes it, on the console and in the file: bounded as above, and
// each control character that would act on a terminal (readable_text::isHiddenControl) as
// \xHH, its code in two hex digits; everything else, line feeds and tabs too, as it is.
QString logText(const QString &text);

// One log entry: a line feed, h:m:s:ms without leading zeros, two spaces, the logText.
QString logEntry(QTime time, const QString &text);
// The same for a text that is already bounded (boundedText).
QString boundedLogEntry(QTime time, const QString &bounded);

// The last entry of a day's file that reached kMaxFileBytes.
QString fileFullEntry(QTime time);

// Whether a log file last written at lastWritten is from an earlier month than the entry
// dated `date`: the file of that day of the month is then started afresh.
bool isFromAnEarlierMonth(const QDateTime &lastWritten, QDate date);

} // namespace scrivio::log_format
