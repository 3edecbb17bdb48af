#pragma once

#include <QString>

namespace scrivio {

// The three-letter code FreeDict names a language by ("eng" for "en-US", "deu" for "de"; a
// three-letter code is its own), or "" for a language it has no code for here.
QString freeDictLanguage(const QString &languageId);

// The FreeDict database that translates from one language into another ("fd-eng-deu"), or "" when
// either has no code or they are the same language.
QString translationDatabase(const QString &fromLanguageId, const QString &toLanguageId);

// A word as the reader chose it, made ready to look up: the punctuation and spaces around it
// gone ("“Garden,”" gives "Garden"); its letters' case is left to the server.
QString lookUpWord(const QString &chosen);

} // namespace scrivio
