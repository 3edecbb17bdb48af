/*
 * Prepares arguments for DICT commands and takes the server's lines apart, as functions without
 * lasting state. An argument has to pass cleanArgument() before quoted(), which escapes quotes and
 * backslashes but lets line ends through.
 */
#include "dict_syntax.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace scrivio::dict_syntax {

namespace {

bool isControl(QChar c)
{
    // The two separators have Unicode categories of their own, so the category test alone would
    // miss them.
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

} // namespace

QString cleanArgument(const QString &argument)
{
    QString clean = argument;
    for (QChar &c : clean) {
        if (isControl(c))
            c = u' ';
    }
    return clean.trimmed();
}

QByteArray quoted(const QString &argument)
{
    QByteArray out;
    const QByteArray utf8 = argument.toUtf8();
    out.reserve(utf8.size() + 2);
    out += '"';
    // Going byte by byte is sound: in UTF-8 no byte of a longer character equals a quote or
    // backslash.
    for (const char c : utf8) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

QStringList splitLine(QStringView line)
{
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && line[i].isSpace())
            ++i;
        if (i == n)
            break;
        QString word;
        // A quoted word may be empty: "" still adds an entry, so the words after it keep their
        // positions.
        if (line[i] == u'"') {
            ++i;
            while (i < n && line[i] != u'"') {
                if (line[i] == u'\\' && i + 1 < n)
                    ++i;
                word += line[i++];
            }
            // Without a closing quote i ends at n + 1, which the i < n tests also take as the end.
            ++i; // the closing quote, when there is one
        } else {
            while (i < n && !line[i].isSpace())
                word += line[i++];
        }
        words.append(word);
    }
    return words;
}

bool bannerOffers(QStringView banner, QStringView capability)
{
    static const QRegularExpression bracketed(u"<([^<>]*)>"_s);
    auto groups = bracketed.globalMatch(banner);
    while (groups.hasNext()) {
        const QString group = groups.next().captured(1);
        if (group.contains(u'@'))
            continue; // the message id
        const QStringList offered = group.split(u'.', Qt::SkipEmptyParts);
        for (const QString &one : offered) {
            if (one.compare(capability, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

} // namespace scrivio::dict_syntax
