#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

namespace scrivio {

// A language chosen for the scan or for speech: its id ("ja-JP") and the name shown for it.
// It is stored in the settings, and returned by the language list, as the compact record
// {"langId":...,"langName":...}.
struct LanguageChoice {
    QString id;
    QString name;

    // Nothing when the text is not such a record: not a JSON object, or either field not a text.
    static std::optional<LanguageChoice> fromJson(const QString &json);
    // An entry of the language list asset, named by its nameKey ("subname_en", ...).
    static LanguageChoice fromListEntry(const QJsonObject &entry, const QString &nameKey);

    QString toJson() const;

    friend bool operator==(const LanguageChoice &, const LanguageChoice &) = default;
};

} // namespace scrivio

Q_DECLARE_METATYPE(scrivio::LanguageChoice)
