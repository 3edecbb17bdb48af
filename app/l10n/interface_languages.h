#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace scrivio {

// One of the six languages the interface speaks.
struct InterfaceLanguage {
    QString code;              // the catalog's locale: "en", "ja", ...
    QString name;              // its name in its own language, as the settings list shows it
    QString defaultLanguageId; // the recognition language that goes with it: "en-US", ...
};

// The interface languages in the order the settings list shows them; English, the fallback
// for any other locale, comes first.
const QList<InterfaceLanguage> &interfaceLanguages();

// The interface language of a code ("ja"; compared exactly), or null for none of the six.
const InterfaceLanguage *findInterfaceLanguage(const QString &code);

// The name of an interface language code, or "" for none of the six.
QString interfaceLanguageName(const QString &code);

// The six codes: the fallback first, then the others in alphabetical order.
QStringList interfaceLanguageCodes();

} // namespace scrivio
