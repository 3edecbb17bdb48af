#include "app_localization_delegate.h"

#include "my_app.h"
#include "s.h"

namespace scrivio {

bool AppLocalizationDelegate::isSupported(const QString &locale)
{
    QString language = locale;
    language.replace(QLatin1Char('-'), QLatin1Char('_'));
    return MyApp::kSupportedLocales.contains(language.section(QLatin1Char('_'), 0, 0));
}

const S &AppLocalizationDelegate::load(const QString &locale)
{
    return S::load(locale);
}

} // namespace scrivio
