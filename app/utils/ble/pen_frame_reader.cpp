#include "pen_frame_reader.h"

#include "pen_protocol.h"
#include "utils/logger_utils.h"

using namespace Qt::StringLiterals;

namespace scrivio {

std::optional<QString> PenFrameReader::take(const QByteArray &notification)
{
    const QString decimal = pen_protocol::decimalText(notification);
    const bool start = pen_protocol::containsMarker(decimal, pen_protocol::kStartMarker);
    const bool end = pen_protocol::containsMarker(decimal, pen_protocol::kEndMarker);
    LoggerUtils::d(u"ble handle: "_s + boolText(start) + u", "_s + boolText(end));
    if (start) {
        LoggerUtils::d(u"ble handle receiver data start"_s);
        drop(false);
        return std::nullopt;
    }
    if (m_discarding)
        return std::nullopt;
    if (!end) {
        const qsizetype size = m_buffer.size() + notification.size();
        if (size > pen_protocol::kMaxFrameBytes) {
            // One line for the whole frame: what follows up to the next start is ignored quietly.
            LoggerUtils::d(u"ble handle receiver data too long, dropped: %1"_s.arg(size));
            drop(true);
            return std::nullopt;
        }
        m_buffer.append(notification);
        return std::nullopt;
    }
    // Malformed UTF-8 becomes U+FFFD: a damaged scan still arrives.
    const QString decoded = QString::fromUtf8(m_buffer);
    m_buffer.clear();
    LoggerUtils::d(u"ble handle receiver data end:"_s + decoded + u", langId:"_s + m_languageId);
    return pen_protocol::joinedText(decoded, m_languageId);
}

void PenFrameReader::drop(bool discardRest)
{
    m_buffer.clear(); // also lets go of its memory
    m_discarding = discardRest;
}

} // namespace scrivio
