#pragma once

#include <QString>

namespace scrivio {

// Qt's own texts for its standard controls and dialogs, in the interface language.
void installQtTranslations(const QString &locale);

} // namespace scrivio
