#pragma once

#include <QString>

namespace scrivio {

// A text to be said and the language it is in ("en-US", "de", "deu"): it is said with a voice
// of that language.
struct SpokenText {
    QString text;
    QString languageId;

    bool operator==(const SpokenText &) const = default;
};

} // namespace scrivio
