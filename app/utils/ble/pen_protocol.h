#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace scrivio::pen_protocol {

// The pen's GATT service and the characteristic that carries text both ways.
inline const QString kService = QStringLiteral("0000fff7-0000-1000-8000-00805f9b34fb");
inline const QString kCharacteristic = QStringLiteral("00002a37-0000-1000-8000-00805f9b34fb");

// Advertised names of the pens the program connects to, compared exactly.
inline const QStringList kPenNames = {QStringLiteral("LUMETH-T5air"), QStringLiteral("Scrivio")};

// A frame of text is "[START]", then notifications of UTF-8 bytes, then "[END]". A
// notification counts as a marker when its decimal text holds the marker's bytes as whole
// bytes (see containsMarker).
inline const QString kStartMarker = QStringLiteral("91, 83, 84, 65, 82, 84, 93");
inline const QString kEndMarker = QStringLiteral("91, 69, 78, 68, 93");

// The most bytes one frame may hold: far above a long printed paragraph, far below what hurts.
constexpr qsizetype kMaxFrameBytes = qsizetype{64} * 1024;

// Commands are written in chunks of at most this many bytes.
constexpr int kChunkSize = 20;

// Recognition languages whose text is passed on exactly as received: no trimming, no
// space added between scans.
inline const QStringList kLanguagesWithoutSpaces = {QStringLiteral("ja-JP"), QStringLiteral("zh-CN"),
                                                    QStringLiteral("zh-HK")};

inline const QString kLanguageCommandPrefix = QStringLiteral("langId:");

// "[91, 83]" for the bytes 91 and 83.
QString decimalText(const QByteArray &bytes);

// Whether a decimal text holds the marker's bytes, matched as whole bytes: "191, 83, ..." does
// not hold "91, 83, ...". Bytes before or after the marker do not matter.
bool containsMarker(QStringView decimal, QStringView marker);

// A received frame's text as it is appended to the scanned text: trimmed and followed by one
// space, except for the languages written without spaces.
QString joinedText(const QString &decoded, const QString &languageId);

} // namespace scrivio::pen_protocol
