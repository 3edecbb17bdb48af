#pragma once

#include "scan_library.h"

#include <QStringList>

namespace scrivio {

// The stored names of how long scans are kept, in the order the settings offer them.
inline const QStringList &retentionNames()
{
    static const QStringList names{QStringLiteral("everything"), QStringLiteral("year"), QStringLiteral("30-days")};
    return names;
}

inline Retention retentionNamed(const QString &name)
{
    if (name == retentionNames().at(1))
        return Retention::year;
    if (name == retentionNames().at(2))
        return Retention::thirtyDays;
    return Retention::everything;
}

} // namespace scrivio
