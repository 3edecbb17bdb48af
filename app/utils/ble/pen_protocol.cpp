#include "pen_protocol.h"

namespace scrivio::pen_protocol {

QString decimalText(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size() * 5 + 2);
    text.append(u'[');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text.append(QLatin1StringView(", "));
        text.append(QString::number(static_cast<unsigned char>(bytes.at(i))));
    }
    text.append(u']');
    return text;
}

bool containsMarker(QStringView decimal, QStringView marker)
{
    if (marker.isEmpty())
        return false;
    // Bytes are separated by ", " and enclosed in "[" and "]": a match is whole bytes exactly
    // when no digit touches it on either side.
    for (qsizetype at = decimal.indexOf(marker); at >= 0; at = decimal.indexOf(marker, at + 1)) {
        const qsizetype after = at + marker.size();
        const bool startsAByte = at == 0 || !decimal.at(at - 1).isDigit();
        const bool endsAByte = after == decimal.size() || !decimal.at(after).isDigit();
        if (startsAByte && endsAByte)
            return true;
    }
    return false;
}

QString joinedText(const QString &decoded, const QString &languageId)
{
    if (decoded.isEmpty() || kLanguagesWithoutSpaces.contains(languageId))
        return decoded;
    return decoded.trimmed() + u' ';
}

} // namespace scrivio::pen_protocol
