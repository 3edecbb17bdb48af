#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace scrivio::log_format {

// The program's own folder inside the Documents folder: everything it writes goes there.
QString programFolder(const QString &documentsDir);

// The day-of-month log file: <program folder>/logger_<day>.txt, day without a leading zero.
QString logFilePath(const QString &documentsDir, QDate date);

// One log entry: a line feed, h:m:s:ms without leading zeros, two spaces, the text.
QString logEntry(QTime time, const QString &text);

} // namespace scrivio::log_format
