#include "log_format.h"

#include "readable_text.h"

#include <QDir>

#include <algorithm>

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

QString boundedText(const QString &text)
{
    if (text.size() <= kMaxTextLength)
        return text;
    return boundedText(QStringView(text).left(kTextStartLength), text.size());
}

QString boundedText(QStringView start, qsizetype size)
{
    Q_ASSERT(start.size() >= qMin(size, kTextStartLength));
    if (size <= kMaxTextLength)
        return start.left(size).toString();
    qsizetype cut = kMaxTextLength;
    if (start.at(cut - 1).isHighSurrogate() && start.at(cut).isLowSurrogate())
        --cut;
    return start.left(cut) + u"\u2026 ("_s + QString::number(size) + u" characters)"_s;
}

QString logText(const QString &text)
{
    return escapedText(boundedText(text));
}

QString escapedText(const QString &line)
{
    const auto hidden = [](QChar c) { return readable_text::isHiddenControl(c.unicode()); };
    if (std::none_of(line.cbegin(), line.cend(), hidden))
        return line;
    QString escaped;
    escaped.reserve(line.size() + 16);
    for (const QChar c : std::as_const(line)) {
        if (hidden(c))
            escaped += u"\\x"_s + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            escaped += c;
    }
    return escaped;
}

QString logEntry(QTime time, const QString &text)
{
    return boundedLogEntry(time, boundedText(text));
}

QString boundedLogEntry(QTime time, const QString &bounded)
{
    return u"\n%1:%2:%3:%4  "_s.arg(time.hour()).arg(time.minute()).arg(time.second()).arg(time.msec())
        + escapedText(bounded);
}

QString fileFullEntry(QTime time)
{
    return logEntry(time, u"log file full: further entries are dropped until the next day"_s);
}

bool isFromAnEarlierMonth(const QDateTime &lastWritten, QDate date)
{
    const QDate written = lastWritten.date();
    return written.isValid()
        && (written.year() < date.year() || (written.year() == date.year() && written.month() < date.month()));
}

} // namespace scrivio::log_format
