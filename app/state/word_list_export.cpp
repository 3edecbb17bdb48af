/*
 * Writes word entries out as the bytes of a file, either as plain text or as CSV. Both build the
 * whole output as one string and encode it as UTF-8 at the end; the CSV passes its text fields
 * through quoting, while the time column goes in as it is, having no character that needs it.
 */
#include "word_list_export.h"

#include <QStringList>

#include <cstdlib>

namespace scrivio {

namespace {

// Line ends as the text file has them.
QString oneLineEnd(QString text)
{
    // Pairs go first: the other way round, each CRLF would become two line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The characters a spreadsheet starts a formula (or a DDE command) with.
bool looksLikeFormula(const QString &field)
{
    if (field.isEmpty())
        return false;
    switch (field.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

QString csvField(QString field)
{
    // The apostrophe goes in before the quoting, so it lands inside the quotes: =A1,B1 becomes
    // "'=A1,B1".
    if (looksLikeFormula(field))
        field.prepend(QLatin1Char('\''));
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) && !field.contains(QLatin1Char('\r'))
        && !field.contains(QLatin1Char('\n')))
        return field;
    field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

QString localTime(const WordEntry &entry)
{
    const QDateTime local = entry.time.toOffsetFromUtc(entry.utcOffset);
    // The sign is written apart, so the division works on the size alone: an offset of -12600
    // seconds is 210 minutes and gives -03:30.
    const int minutes = std::abs(entry.utcOffset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
        + QStringLiteral("%1%2:%3")
              .arg(entry.utcOffset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
              .arg(minutes / 60, 2, 10, QLatin1Char('0'))
              .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QByteArray wordsAsText(const QList<WordEntry> &entries)
{
    QStringList blocks;
    for (const WordEntry &entry : entries) {
        QStringList lines;
        for (const QString &field : {entry.word, entry.language, entry.definition, entry.sentence}) {
            if (!field.isEmpty())
                lines.append(oneLineEnd(field));
        }
        // A block ends with its own line end, so the one put between blocks makes the blank line.
        blocks.append(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    return blocks.join(QLatin1Char('\n')).toUtf8();
}

QByteArray wordsAsCsv(const QList<WordEntry> &entries)
{
    QString csv = QStringLiteral("word,language,definition,dictionary,sentence,time\r\n");
    for (const WordEntry &entry : entries) {
        QStringList fields;
        for (const QString &field : {entry.word, entry.language, entry.definition, entry.dictionary, entry.sentence})
            fields.append(csvField(field));
        fields.append(localTime(entry));
        csv += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + csv.toUtf8();
}

} // namespace scrivio
