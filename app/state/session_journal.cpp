/*
 * Stores edits as checksummed binary records behind a 16-byte header, and plays them back through
 * a callback. A journal is begun by start(), which writes the header alone; append() then adds
 * bytes built by record() and syncs them, and replay() checks the generation before it walks the
 * records from the front. No state is held between calls: the file itself carries everything, so
 * record() and replay() must agree on the layout to the byte. Integers are little-endian, whatever
 * the machine.
 */
#include "session_journal.h"

#include "utils/private_files.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QtEndian>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace scrivio::session_journal {

namespace {

constexpr char kMagic[4] = {'S', 'C', 'R', 'J'};
constexpr quint32 kVersion = 1;
// The sizes must match what header() and record() write: 4 + 4 + 8 bytes here, three 32-bit fields
// below. Changing the layout needs a new kVersion, since replay() refuses other versions.
constexpr qsizetype kHeaderSize = 16;     // magic, version, generation
constexpr qsizetype kRecordHeadSize = 12; // position, removed, bytes
constexpr qsizetype kChecksumSize = 4;

quint32 checksum(const char *data, qsizetype size)
{
    quint32 hash = 2166136261u; // FNV-1a
    for (qsizetype i = 0; i < size; ++i) {
        hash ^= quint8(data[i]);
        hash *= 16777619u;
    }
    return hash;
}

void put32(QByteArray &bytes, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&le), 4);
}

quint32 get32(const char *data)
{
    return qFromLittleEndian<quint32>(data);
}

QByteArray header(quint64 generation)
{
    QByteArray bytes(kMagic, 4);
    put32(bytes, kVersion);
    const quint64 le = qToLittleEndian(generation);
    bytes.append(reinterpret_cast<const char *>(&le), 8);
    return bytes;
}

// Expects `size` to be the file's length before the append began. The error is read before the
// resize, which can reset it. A failure also counts as a full disk when, after the cut, less than
// `needed` is free; a negative figure means the free space is unknown.
CheckedWrite appendFailed(QFile &file, qint64 size, qint64 needed, const QString &why)
{
    // Cut back so that no part of a record stays where the next one would follow it.
    const bool enospc = file.error() == QFileDevice::ResourceError;
    file.resize(size);
    const qint64 free = QStorageInfo(QFileInfo(file.fileName()).absolutePath()).bytesAvailable();
    return {false, enospc || (free >= 0 && free < needed), why};
}

} // namespace

QString pathFor(const QString &sessionPath)
{
    return sessionPath + u".journal"_s;
}

// Inserting "é" at position 5 gives 12 + 2 + 4 = 18 bytes: the size field counts UTF-8 bytes, not
// characters. The checksum covers the three head fields as well as the text.
QByteArray record(const session_raw_text::Edit &edit)
{
    const QByteArray text = edit.inserted.toUtf8();
    QByteArray bytes;
    bytes.reserve(kRecordHeadSize + text.size() + kChecksumSize);
    put32(bytes, quint32(edit.position));
    put32(bytes, quint32(edit.removed));
    put32(bytes, quint32(text.size()));
    bytes.append(text);
    put32(bytes, checksum(bytes.constData(), bytes.size()));
    return bytes;
}

// Edits are applied as they are read, so those before a bad record have already taken effect when
// this returns; `edits` says how many.
Replayed replay(const QString &path, quint64 generation,
                const std::function<bool(const session_raw_text::Edit &)> &apply)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (!info.isFile())
        return {Status::Unreadable, 0, u"not a regular file"_s};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {Status::CannotOpen, 0, file.errorString()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {Status::CannotOpen, 0, file.errorString()};
    if (bytes.size() < kHeaderSize || !bytes.startsWith(QByteArrayView(kMagic, 4))
        || get32(bytes.constData() + 4) != kVersion)
        return {Status::Unreadable, 0, u"not a journal"_s};
    if (qFromLittleEndian<quint64>(bytes.constData() + 8) != generation)
        return {Status::Old, 0, {}};

    Replayed result{Status::Read, 0, {}};
    qsizetype at = kHeaderSize;
    while (at < bytes.size()) {
        const qsizetype left = bytes.size() - at;
        const char *head = bytes.constData() + at;
        // -1 stands for a head that is itself incomplete, so its size field is not read past the
        // end of the bytes.
        const qsizetype textSize = left >= kRecordHeadSize ? qsizetype(get32(head + 8)) : -1;
        if (textSize < 0 || left < kRecordHeadSize + textSize + kChecksumSize)
            return {Status::Torn, result.edits, u"the last change is cut off"_s};
        const qsizetype size = kRecordHeadSize + textSize + kChecksumSize;
        if (checksum(head, size - kChecksumSize) != get32(head + size - kChecksumSize)) {
            // A bad checksum on the record that ends the file is taken as an unfinished write;
            // with more bytes behind it, it is damage.
            if (size == left)
                return {Status::Torn, result.edits, u"the last change is cut off"_s};
            return {Status::Unreadable, result.edits, u"change %1 is damaged"_s.arg(result.edits + 1)};
        }
        QStringDecoder utf8(QStringDecoder::Utf8);
        session_raw_text::Edit edit{get32(head), get32(head + 4),
                                    utf8(QByteArrayView(head + kRecordHeadSize, textSize))};
        // Text that fails to decode never reaches apply().
        if (utf8.hasError() || !apply(edit))
            return {Status::Unreadable, result.edits, u"change %1 does not fit the text"_s.arg(result.edits + 1)};
        ++result.edits;
        at += size;
    }
    return result;
}

qint64 changesSize(const QString &path)
{
    // A missing file has size 0, which would give -16 without the lower bound.
    return std::max<qint64>(QFileInfo(path).size() - kHeaderSize, 0);
}

CheckedWrite start(const QString &path, quint64 generation)
{
    return writeChecked(path, header(generation));
}

CheckedWrite append(const QString &path, const QByteArray &records)
{
    // Opening for append would create a missing file, and its records would then have no header in
    // front.
    if (!QFileInfo(path).isFile())
        return {false, false, u"the journal is gone"_s};
    // Not even started when it cannot fit, as writeChecked does.
    if (const qint64 free = QStorageInfo(QFileInfo(path).absolutePath()).bytesAvailable();
        free >= 0 && free < records.size())
        return {false, true, u"the disk is full: %1 bytes free, %2 needed"_s.arg(free).arg(records.size())};
    QFile file(path);
    // Unbuffered, so that the bytes have left QFile before the sync below works on the bare
    // handle.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return {false, false, u"cannot open the journal: "_s + file.errorString()};
    makePrivate(file);
    const qint64 size = file.size();
    qint64 written = 0;
    // A write may take only part of the bytes; the loop goes on from there.
    while (written < records.size()) {
        const qint64 step = file.write(records.constData() + written, records.size() - written);
        if (step <= 0)
            return appendFailed(file, size, records.size(),
                                u"journal: written %1 of %2 bytes: "_s.arg(written).arg(records.size())
                                    + file.errorString());
        written += step;
    }
#ifdef Q_OS_UNIX
#ifdef Q_OS_LINUX
    // fdatasync skips metadata such as timestamps but still syncs the new length, which reading
    // the records back needs.
    const int synced = ::fdatasync(file.handle());
#else
    const int synced = ::fsync(file.handle());
#endif
    if (synced != 0)
        return appendFailed(file, size, records.size(),
                            u"cannot write the journal to the disk: "_s + QString::fromLocal8Bit(std::strerror(errno)));
#endif
    return {true, false, {}};
}

} // namespace scrivio::session_journal
