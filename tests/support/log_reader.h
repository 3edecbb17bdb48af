#pragma once

#include "utils/log_format.h"
#include "utils/log_writer.h"

#include <QDate>
#include <QFile>

namespace scrivio::test {

// Today's diagnostic log under a Documents folder, once everything logged so far is on disk.
inline QString todaysLogText(const QString &documentsDir)
{
    LogWriter::instance().flush();
    QFile file(log_format::logFilePath(documentsDir, QDate::currentDate()));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace scrivio::test
