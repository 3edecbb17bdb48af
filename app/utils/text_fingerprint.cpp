#include "text_fingerprint.h"

#include "log_format.h"

namespace scrivio {

TextFingerprint::TextFingerprint(const QString &text)
{
    append(text, text.size());
}

TextFingerprint::TextFingerprint(QStringView start, qsizetype size)
{
    append(start, size);
}

TextFingerprint &TextFingerprint::operator+=(const QString &part)
{
    append(part, part.size());
    return *this;
}

TextFingerprint &TextFingerprint::operator+=(const TextFingerprint &part)
{
    append(part.m_start, part.m_size);
    return *this;
}

void TextFingerprint::append(QStringView start, qsizetype size)
{
    // Past its beginning, no character of the text reaches a log line: only how many there are.
    // The start is complete up to kTextStartLength, so the part appended directly follows it.
    const qsizetype room = log_format::kTextStartLength - m_start.size();
    if (room > 0)
        m_start.append(start.left(qMin(room, size)));
    m_size += size;
}

QString TextFingerprint::boundedText() const
{
    return log_format::boundedText(m_start, m_size);
}

} // namespace scrivio
