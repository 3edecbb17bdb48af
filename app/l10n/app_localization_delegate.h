#pragma once

#include <QString>

namespace scrivio {

class S;

// The program's own texts as a localization source of the app root.
class AppLocalizationDelegate {
public:
    // True when the locale's language is one of the six interface languages; the country
    // does not matter ("fr_CA" is supported, "ko" is not).
    static bool isSupported(const QString &locale);
    static const S &load(const QString &locale);
    static bool shouldReload() { return false; }
};

} // namespace scrivio
