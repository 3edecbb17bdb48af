#pragma once

#include <QHash>
#include <QString>

#include <vector>

namespace scrivio::l10n {

// One interface language's texts by key. Texts with an argument hold a placeholder:
// "{path}" in hint_write_success, "{version}" in text_version.
struct Catalog {
    QString locale;
    QHash<QString, QString> messages;
};

// The six catalogs built from app/l10n/catalogs/intl_<locale>.json.
const std::vector<Catalog> &builtInCatalogs();

} // namespace scrivio::l10n
