#include "log_format.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace scrivio::log_format {

QString programFolder(const QString &documentsDir)
{
    return QDir(documentsDir).filePath(u"Scrivio"_s);
}

QString logFilePath(const QString &documentsDir, QDate date)
{
    return QDir(programFolder(documentsDir)).filePath(u"logger_%1.txt"_s.arg(date.day()));
}

QString logEntry(QTime time, const QString &text)
{
    return u"\n%1:%2:%3:%4  "_s.arg(time.hour()).arg(time.minute()).arg(time.second()).arg(time.msec()) + text;
}

} // namespace scrivio::log_format
