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

QString joinedText(const QString &decoded, const QString &languageId)
{
    if (decoded.isEmpty() || kLanguagesWithoutSpaces.contains(languageId))
        return decoded;
    return decoded.trimmed() + u' ';
}

} // namespace scrivio::pen_protocol
