/*
 * Turns the remembered pen into compact JSON and back, and keeps that text in the shared settings.
 * A record with a missing or mistyped field, or without an id, counts as no pen.
 */
#include "trusted_pen.h"

#include "utils/logger_utils.h"
#include "utils/shared_pre_utils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace scrivio {

std::optional<TrustedPen> TrustedPen::fromJson(const QString &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    const QJsonObject record = document.object();
    const QJsonValue id = record.value(u"id"_s);
    const QJsonValue name = record.value(u"name"_s);
    const QJsonValue confirmed = record.value(u"confirmed"_s);
    // Text that does not parse gives a null document with an empty object, so this one test covers
    // broken JSON and wrong fields alike.
    if (!document.isObject() || !id.isString() || id.toString().isEmpty() || !name.isString() || !confirmed.isBool())
        return std::nullopt;
    return TrustedPen{id.toString(), name.toString(), confirmed.toBool()};
}

QString TrustedPen::toJson() const
{
    // QJsonObject orders its keys; the record is written id, name, confirmed.
    const QString record = u"{\"id\":%1,\"name\":%2,\"confirmed\":%3}"_s;
    const auto text = [](const QString &value) {
        // The value is wrapped in an array to get Qt's quoting and escaping, then the brackets are
        // cut off: ["A"] becomes "A".
        const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(array.mid(1, array.size() - 2)); // the string alone, quoted and escaped
    };
    // arg() with several strings replaces the markers in one pass, so a "%2" inside a pen's name
    // stays as it is.
    return record.arg(text(id), text(name), confirmed ? u"true"_s : u"false"_s);
}

std::optional<TrustedPen> TrustedPen::load()
{
    const auto stored = SharedPreUtils::getTrustedPen();
    if (!stored || stored->isEmpty())
        return std::nullopt;
    const auto pen = fromJson(*stored);
    if (!pen)
        LoggerUtils::d(u"read setting failed: "_s + QLatin1StringView(SharedPreUtils::kTrustedPen) + u": "_s + *stored);
    return pen;
}

bool TrustedPen::remember(const TrustedPen &pen)
{
    return SharedPreUtils::setTrustedPen(pen.toJson());
}

bool TrustedPen::forget()
{
    return SharedPreUtils::setTrustedPen(QString());
}

} // namespace scrivio
