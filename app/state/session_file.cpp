#include "session_file.h"

#include "scanned_text_document.h"
#include "session_raw_text.h"
#include "utils/checked_write.h"
#include "utils/private_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextCursor>
#include <QTextDocument>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace scrivio::session_file {

namespace {

const QString kFormat = u"scrivio-session"_s;
constexpr int kVersion = 1;
constexpr QByteArrayView kRawFormat = "scrivio-session ";
constexpr qsizetype kReadPiece = 1 << 20;

Restored failed(Status status, QString reason)
{
    Restored restored;
    restored.status = status;
    restored.reason = std::move(reason);
    return restored;
}

Restored unreadable(QString reason)
{
    return failed(Status::Unreadable, std::move(reason));
}

// Opens a file for reading that was a regular file a moment ago, without waiting when it has been
// replaced by a FIFO meanwhile. Answers "" or why it cannot be read.
QString openRegularFile(QFile &file, const QString &path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return u"not a regular file"_s;
    }
    // Regular files ignore O_NONBLOCK; cleared all the same, so that reads are plain reads.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
#endif
    return {};
}

// A version 1 file: its text, checked as a whole.
Restored readJson(QByteArray bytes, const std::function<void(QString)> &sink)
{
    // QJsonDocument would take malformed UTF-8 inside a string as U+FFFD: check it first, a
    // piece at a time so that no decoded copy of the whole file is held.
    QStringDecoder utf8(QStringDecoder::Utf8);
    for (qsizetype at = 0; at < bytes.size() && !utf8.hasError(); at += kReadPiece)
        [[maybe_unused]] const QString piece =
            utf8(QByteArrayView(bytes).sliced(at, qMin(kReadPiece, bytes.size() - at)));
    if (utf8.hasError())
        return unreadable(u"not UTF-8"_s);
    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    bytes = {};
    if (parseError.error != QJsonParseError::NoError)
        return unreadable(parseError.errorString() + u" at "_s + QString::number(parseError.offset));
    QJsonObject root = document.object();
    document = {};
    if (root.value(u"format"_s).toString() != kFormat || root.value(u"version"_s).toInt() != kVersion
        || !root.value(u"text"_s).isString())
        return unreadable(u"not a saved session"_s);
    sink(root.take(u"text"_s).toString());
    return failed(Status::Loaded, {});
}

// A version 2 file: its raw text, in pieces.
Restored readRaw(QFile &file, const std::function<void(QString)> &sink)
{
    const QList<QByteArray> header = file.readLine(100).trimmed().split(' ');
    bool generationRead = false;
    bool sizeRead = false;
    const quint64 generation = header.size() == 4 ? header.at(2).toULongLong(&generationRead, 16) : 0;
    const qint64 size = header.size() == 4 ? header.at(3).toLongLong(&sizeRead) : 0;
    if (header.size() != 4 || header.at(1) != "2" || !generationRead || !sizeRead)
        return unreadable(u"not a saved session"_s);
    if (file.size() - file.pos() != size)
        return unreadable(u"holds %1 of %2 bytes"_s.arg(file.size() - file.pos()).arg(size));
    QStringDecoder utf8(QStringDecoder::Utf8);
    while (!file.atEnd()) {
        const QByteArray piece = file.read(kReadPiece);
        if (file.error() != QFileDevice::NoError)
            return failed(Status::CannotOpen, file.errorString());
        sink(utf8(piece));
        if (utf8.hasError())
            return unreadable(u"not UTF-8"_s);
    }
    Restored restored = failed(Status::Loaded, {});
    restored.generation = generation;
    return restored;
}

// Reads either version into sink; version tells which it was.
Restored read(const QString &path, int &version, const std::function<void(QString)> &sink)
{
    // Looked at before it is opened: opening a FIFO waits for a writer, and reading a device
    // may never end.
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (info.isDir())
        return failed(Status::CannotOpen, u"a folder is in its place"_s);
    if (!info.isFile())
        return unreadable(u"not a regular file"_s);
    QFile file;
    if (const QString failure = openRegularFile(file, path); !failure.isEmpty())
        return failed(Status::CannotOpen, failure);
    if (file.peek(kRawFormat.size()) == kRawFormat) {
        version = 2;
        return readRaw(file, sink);
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failed(Status::CannotOpen, file.errorString());
    version = kVersion;
    return readJson(std::move(bytes), sink);
}

} // namespace

Loaded load(const QString &path)
{
    QString raw;
    int version = 0;
    const Restored restored = read(path, version, [&raw](QString piece) { raw.append(piece); });
    if (restored.status != Status::Loaded)
        return {restored.status, {}, restored.reason};
    if (version == kVersion)
        return {Status::Loaded, std::move(raw), {}};
    session_journal::replay(session_journal::pathFor(path), restored.generation,
                            [&raw](const session_raw_text::Edit &edit) { return session_raw_text::apply(raw, edit); });
    return {Status::Loaded, session_raw_text::userText(raw), {}};
}

Restored restore(const QString &path, QTextDocument *document)
{
    // The document is touched only once a version 2 file's text comes in.
    std::optional<QTextCursor> cursor;
    const auto begin = [&] {
        if (cursor)
            return;
        document->clear();
        cursor.emplace(document);
        cursor->beginEditBlock();
    };
    int version = 0;
    QString text; // of a version 1 file, loaded as a whole
    Restored restored = read(path, version, [&](QString piece) {
        if (version == kVersion) {
            text = std::move(piece);
            return;
        }
        begin();
        session_raw_text::insertRaw(*cursor, piece);
    });
    restored.version = version;
    if (restored.status == Status::Loaded && version == kVersion) {
        restored.characters = text.size();
        scanned_text::load(document, std::exchange(text, {}));
        return restored;
    }
    if (restored.status == Status::Loaded) {
        begin(); // also for an empty text: its journal may hold changes
        restored.journal = session_journal::replay(
            session_journal::pathFor(path), restored.generation,
            [&cursor](const session_raw_text::Edit &edit) { return session_raw_text::apply(*cursor, edit); });
    }
    if (!cursor)
        return restored; // nothing was read into the document
    cursor->endEditBlock();
    document->clearUndoRedoStacks();
    if (restored.status != Status::Loaded)
        document->clear();
    else
        restored.characters = scanned_text::textLength(document);
    return restored;
}

SaveResult save(const QString &path, const QString &text)
{
    const QJsonObject root{{u"format"_s, kFormat}, {u"version"_s, kVersion}, {u"text"_s, text}};
    // The folder is the program's (the app data folder): writeChecked tells why when it is not there.
    makePrivateFolder(QFileInfo(path).absolutePath());
    const CheckedWrite result = writeChecked(path, QJsonDocument(root).toJson(QJsonDocument::Compact));
    return {result.written, result.diskFull, result.error};
}

SaveResult saveWhole(const QString &path, QStringView raw, quint64 generation)
{
    // Encoded straight after a header of a fixed width, filled in once the size is known: no
    // second copy of the bytes.
    const QByteArray header = "scrivio-session 2 " + QByteArray::number(generation, 16).rightJustified(16, '0') + ' ';
    constexpr qsizetype kSizeWidth = 15;
    QStringEncoder encoder(QStringEncoder::Utf8);
    QByteArray bytes(header.size() + kSizeWidth + 1 + encoder.requiredSpace(raw.size()), Qt::Uninitialized);
    char *const text = bytes.data() + header.size() + kSizeWidth + 1;
    const qsizetype size = encoder.appendToBuffer(text, raw) - text;
    bytes.truncate(header.size() + kSizeWidth + 1 + size);
    const QByteArray line = header + QByteArray::number(size).rightJustified(kSizeWidth, '0') + '\n';
    std::copy(line.begin(), line.end(), bytes.begin());
    makePrivateFolder(QFileInfo(path).absolutePath());
    const CheckedWrite written = writeChecked(path, bytes);
    if (!written.written)
        return {false, written.diskFull, written.error};
    // The text is saved now; without its journal the next save writes it whole again.
    const CheckedWrite started = session_journal::start(session_journal::pathFor(path), generation);
    return {true, false, started.error, started.written};
}

SaveResult compact(const QString &path, quint64 generation, quint64 newGeneration)
{
    QString raw;
    int version = 0;
    const Restored restored = read(path, version, [&raw](QString piece) { raw.append(piece); });
    if (restored.status != Status::Loaded || version != 2 || restored.generation != generation)
        return {false, false, u"the session file changed: "_s + restored.reason};
    const session_journal::Replayed replayed =
        session_journal::replay(session_journal::pathFor(path), generation, [&raw](const session_raw_text::Edit &edit) {
            return session_raw_text::apply(raw, edit);
        });
    if (replayed.status != session_journal::Status::Read && replayed.status != session_journal::Status::Torn)
        return {false, false, u"the journal cannot be read: "_s + replayed.reason};
    return saveWhole(path, raw, newGeneration);
}

QString keepAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString aside = path + u".unreadable-"_s + stamp;
        if (attempt > 0)
            aside += u'-' + QString::number(attempt);
        if (QFile::exists(aside))
            continue;
        // QDir::rename only renames: QFile::rename would fall back to copying, which reads.
        return QDir().rename(path, aside) ? aside : QString();
    }
    return {};
}

} // namespace scrivio::session_file
