#include "app_localization_delegate.h"

#include "interface_languages.h"
#include "s.h"

namespace scrivio {

bool AppLocalizationDelegate::isSupported(const QString &locale)
{
    QString language = locale;
    language.replace(QLatin1Char('-'), QLatin1Char('_'));
    return interfaceLanguageCodes().contains(language.section(QLatin1Char('_'), 0, 0));
}

const S &AppLocalizationDelegate::load(const QString &locale)
{
    return S::load(locale);
}

} // namespace scrivio
