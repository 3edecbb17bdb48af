#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace scrivio {

// Assembles the pen's notifications into scans: a frame starts with a start marker, gathers
// the bytes of the notifications that follow and ends with an end marker (see pen_protocol).
// A frame larger than pen_protocol::kMaxFrameBytes is dropped with its rest. The text of a
// frame is decoded as UTF-8 and joined as the scan language wants it.
class PenFrameReader {
public:
    // The scan of the frame this notification ends, if it ends one.
    std::optional<QString> take(const QByteArray &notification);

    // The recognition language the next scans are joined by.
    void setLanguage(const QString &languageId) { m_languageId = languageId; }
    const QString &language() const { return m_languageId; }

    // Forgets the frame being received, e.g. when its connection is over.
    void clear() { drop(false); }

    // Bytes of the frame being received so far.
    qsizetype bufferedBytes() const { return m_buffer.size(); }

private:
    // Empties the frame being received; with discardRest, what follows up to the next start
    // marker is ignored too.
    void drop(bool discardRest);

    QByteArray m_buffer;
    bool m_discarding = false; // the frame was too long: its rest is ignored up to the next start
    QString m_languageId = QStringLiteral("en-US");
};

} // namespace scrivio
