#include "language_choice.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

constexpr auto kId = "langId"_L1;
constexpr auto kName = "langName"_L1;

} // namespace

std::optional<LanguageChoice> LanguageChoice::fromJson(const QString &json)
{
    const QJsonObject record = QJsonDocument::fromJson(json.toUtf8()).object();
    const QJsonValue id = record.value(kId);
    const QJsonValue name = record.value(kName);
    if (!id.isString() || !name.isString())
        return std::nullopt;
    return LanguageChoice{id.toString(), name.toString()};
}

LanguageChoice LanguageChoice::fromListEntry(const QJsonObject &entry, const QString &nameKey)
{
    return {entry.value(kId).toString(), entry.value(nameKey).toString()};
}

QString LanguageChoice::toJson() const
{
    // QJsonObject orders its keys: "langId" comes before "langName".
    const QJsonObject record{{kId, id}, {kName, name}};
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

} // namespace scrivio
