#pragma once

#include <QString>

namespace scrivio {

// The three-letter code FreeDict names a language by ("eng" for "en-US", "deu" for "de"; a
// three-letter code is its own), or "" for a language it has no code for here.
QString freeDictLanguage(const QString &languageId);

// The FreeDict database that translates from one language into another ("fd-eng-deu"), or "" when
// either has no code or they are the same language.
QString translationDatabase(const QString &fromLanguageId, const QString &toLanguageId);

// The language a database's definitions are written in: the second of a FreeDict pair's
// ("deu" for "fd-eng-deu"), English for the English dictionaries (WordNet, GCIDE and the others
// Debian packs for dictd), else the language of the word looked up (wordLanguageId).
QString definitionLanguage(const QString &database, const QString &wordLanguageId);

// A word as the reader chose it, made ready to look up: the punctuation and spaces around it
// gone ("“Garden,”" gives "Garden"). Its case stays: the client asks again in small letters
// when the word is not found as written.
QString lookUpWord(const QString &chosen);

} // namespace scrivio
