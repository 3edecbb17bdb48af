#include "session_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace scrivio::session_file {

namespace {

const QString kFormat = u"scrivio-session"_s;
constexpr int kVersion = 1;

Loaded unreadable(QString reason)
{
    return {Status::Unreadable, {}, std::move(reason)};
}

} // namespace

Loaded load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {Status::CannotOpen, {}, file.errorString()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {Status::CannotOpen, {}, file.errorString()};
    // QJsonDocument would take malformed UTF-8 inside a string as U+FFFD: check it first.
    QStringDecoder utf8(QStringDecoder::Utf8);
    [[maybe_unused]] const QString decoded = utf8(bytes);
    if (utf8.hasError())
        return unreadable(u"not UTF-8"_s);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return unreadable(parseError.errorString() + u" at "_s + QString::number(parseError.offset));
    const QJsonObject root = document.object();
    if (root.value(u"format"_s).toString() != kFormat || root.value(u"version"_s).toInt() != kVersion
        || !root.value(u"text"_s).isString())
        return unreadable(u"not a saved session"_s);
    return {Status::Loaded, root.value(u"text"_s).toString(), {}};
}

bool save(const QString &path, const QString &text, QString *error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = u"cannot create the folder "_s + QDir::toNativeSeparators(QFileInfo(path).absolutePath());
        return false;
    }
    const QJsonObject root{{u"format"_s, kFormat}, {u"version"_s, kVersion}, {u"text"_s, text}};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson(QJsonDocument::Compact)) < 0
        || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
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
        return QFile::rename(path, aside) ? aside : QString();
    }
    return {};
}

} // namespace scrivio::session_file
