#include "language_provider.h"

namespace scrivio {

void LanguageProvider::changeLanguage(const QString &locale)
{
    m_locale = locale;
    emit changed();
}

} // namespace scrivio
