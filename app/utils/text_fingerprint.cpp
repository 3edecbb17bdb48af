#include "text_fingerprint.h"

#include "log_format.h"

#include <QHashFunctions>

namespace scrivio {

TextFingerprint::TextFingerprint(const QString &text)
    : m_start(text.left(log_format::kMaxTextLength + 1))
    , m_size(text.size())
    , m_hash(qHash(text))
{
}

QString TextFingerprint::forLogLine() const
{
    // Past its start, no character of the text reaches the log: only how many there are.
    return m_start + QString(m_size - m_start.size(), u' ');
}

} // namespace scrivio
