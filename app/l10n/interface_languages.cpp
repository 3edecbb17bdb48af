#include "interface_languages.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace scrivio {

const QList<InterfaceLanguage> &interfaceLanguages()
{
    static const QList<InterfaceLanguage> languages = {
        {u"en"_s, u"English"_s, u"en-US"_s},  {u"ja"_s, u"日本语"_s, u"ja-JP"_s},   {u"de"_s, u"Deutsch"_s, u"de-DE"_s},
        {u"fr"_s, u"Français"_s, u"fr-FR"_s}, {u"it"_s, u"Italiano"_s, u"it-IT"_s}, {u"es"_s, u"Español"_s, u"es-ES"_s},
    };
    return languages;
}

const InterfaceLanguage *findInterfaceLanguage(const QString &code)
{
    const auto &languages = interfaceLanguages();
    const auto found = std::find_if(languages.begin(), languages.end(),
                                    [&code](const InterfaceLanguage &language) { return language.code == code; });
    return found != languages.end() ? &*found : nullptr;
}

QString interfaceLanguageName(const QString &code)
{
    const InterfaceLanguage *language = findInterfaceLanguage(code);
    return language ? language->name : QString();
}

QStringList interfaceLanguageCodes()
{
    QStringList codes;
    for (const InterfaceLanguage &language : interfaceLanguages())
        codes.append(language.code);
    std::sort(codes.begin() + 1, codes.end());
    return codes;
}

} // namespace scrivio
