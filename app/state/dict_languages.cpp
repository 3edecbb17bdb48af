/*
 * Translates between language ids and the names of DICT databases, and trims a chosen word for
 * lookup. translationDatabase() builds a database name from two ids by way of freeDictLanguage();
 * definitionLanguage() takes such a name apart. The functions keep no state and share only
 * constant tables.
 */
#include "dict_languages.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

struct Code {
    QLatin1StringView language; // the language part of an id
    QLatin1StringView freeDict;
};

// The first codes must be in lower case, because freeDictLanguage() lowers an id before it
// compares.
constexpr Code kCodes[] = {
    {"en"_L1, "eng"_L1}, {"de"_L1, "deu"_L1}, {"fr"_L1, "fra"_L1}, {"es"_L1, "spa"_L1}, {"it"_L1, "ita"_L1},
    {"ja"_L1, "jpn"_L1}, {"pt"_L1, "por"_L1}, {"nl"_L1, "nld"_L1}, {"ru"_L1, "rus"_L1}, {"pl"_L1, "pol"_L1},
    {"sv"_L1, "swe"_L1}, {"cs"_L1, "ces"_L1}, {"tr"_L1, "tur"_L1}, {"el"_L1, "ell"_L1}, {"fi"_L1, "fin"_L1},
    {"da"_L1, "dan"_L1}, {"hu"_L1, "hun"_L1}, {"ko"_L1, "kor"_L1}, {"zh"_L1, "zho"_L1}, {"ar"_L1, "ara"_L1},
};

// dictd's English databases in Debian, by the names dictdconfig gives them.
constexpr QLatin1StringView kEnglishDatabases[] = {
    "wn"_L1,    "gcide"_L1,  "moby-thesaurus"_L1, "jargon"_L1,  "foldoc"_L1,  "vera"_L1,
    "devil"_L1, "easton"_L1, "hitchcock"_L1,      "bouvier"_L1, "world02"_L1, "elements"_L1,
};

} // namespace

QString definitionLanguage(const QString &database, const QString &wordLanguageId)
{
    const QStringList parts = database.split(u'-');
    // "moby-thesaurus" has only two parts and goes on to the table below; "fd-eng-" is refused for
    // its empty third part.
    if (parts.size() == 3 && parts.at(0) == u"fd"_s && !parts.at(2).isEmpty())
        return parts.at(2);
    if (std::find(std::begin(kEnglishDatabases), std::end(kEnglishDatabases), database) != std::end(kEnglishDatabases))
        return u"en"_s;
    return wordLanguageId;
}

QString freeDictLanguage(const QString &languageId)
{
    // Cuts region and script with either separator: "zh_Hans-CN" becomes "zh_Hans", then "zh",
    // which the table turns into "zho".
    const QString language = languageId.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
    if (language.size() == 3)
        return language;
    const auto found = std::find_if(std::begin(kCodes), std::end(kCodes),
                                    [&language](const Code &code) { return code.language == language; });
    return found == std::end(kCodes) ? QString() : QString(found->freeDict);
}

QString translationDatabase(const QString &fromLanguageId, const QString &toLanguageId)
{
    const QString from = freeDictLanguage(fromLanguageId);
    const QString to = freeDictLanguage(toLanguageId);
    // Regions are gone by now, so "en-US" to "en-GB" is "eng" twice and has no database.
    if (from.isEmpty() || to.isEmpty() || from == to)
        return {};
    return u"fd-"_s + from + u'-' + to;
}

QString lookUpWord(const QString &chosen)
{
    qsizetype start = 0;
    qsizetype end = chosen.size();
    // Looks at single UTF-16 units, so a letter made of a surrogate pair would be cut away without
    // the last test. Marks keep a combining accent at the word's end.
    const auto isPart = [](QChar c) { return c.isLetterOrNumber() || c.isMark() || c.isSurrogate(); };
    while (start < end && !isPart(chosen.at(start)))
        ++start;
    while (end > start && !isPart(chosen.at(end - 1)))
        --end;
    // With nothing but punctuation, start has reached end and the result is empty.
    return chosen.mid(start, end - start);
}

} // namespace scrivio
