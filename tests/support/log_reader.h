#pragma once

#include "utils/log_format.h"
#include "utils/log_writer.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

namespace scrivio::test {

// Today's diagnostic log under a Documents folder, once everything logged so far is on disk.
inline QString todaysLogText(const QString &documentsDir)
{
    LogWriter::instance().flush();
    QFile file(log_format::logFilePath(documentsDir, QDate::currentDate()));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Removes a test's Documents folder once everything logged so far is on disk: the log writer,
// writing later, would make the folder again and leave it behind.
inline void removeLoggedFolder(std::optional<QTemporaryDir> &folder)
{
    LogWriter::instance().flush();
    folder.reset();
}

// The texts of the last count entries of today's log, without their times.
inline QStringList lastLogEntries(const QString &documentsDir, qsizetype count)
{
    QStringList texts;
    for (const QString &entry : todaysLogText(documentsDir).split(u'\n', Qt::SkipEmptyParts))
        texts.append(entry.section(QStringLiteral("  "), 1));
    return texts.mid(std::max<qsizetype>(0, texts.size() - count));
}

} // namespace scrivio::test
