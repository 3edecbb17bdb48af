/*
 * Matches the engine's voices to language choices and names the choices after them. Voice locales
 * become list ids for the exact match and the list rows, and are cut down to a bare language for
 * the looser match. Both the starting language and the rows get their names from cleanVoiceName
 * and then voiceChoiceName. Nothing is kept between calls; where the first voice is taken, the
 * order of the list passed in decides which one that is.
 */
#include "speech_languages.h"

#include "utils/logger_utils.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

// Whether text begins with prefix as whole words: "English" begins "English (America)", not
// "Englishman".
bool beginsWithWords(const QString &text, const QString &prefix)
{
    // The size test has to come before at(): when both strings are equal, prefix.size() is one
    // past the last character.
    return text.startsWith(prefix) && (text.size() == prefix.size() || !text.at(prefix.size()).isLetterOrNumber());
}

} // namespace

QString languageIdOfVoiceLocale(const QString &locale)
{
    // The bare codes are compared whole, because "zh" is also contained in "zh-HK" and "en" in
    // "en-GB", and both of those must come back unchanged.
    if (locale == u"zh"_s || locale.contains(u"zh-Hans"_s))
        return u"zh-CN"_s;
    if (locale.contains(u"zh-Hant"_s))
        return u"zh-HK"_s;
    if (locale == u"en"_s)
        return u"en-US"_s;
    return locale;
}

QLocale::Language languageOfId(const QString &languageId)
{
    // Cuts at the first '-', then at the first '_': "zh-Hans-CN" gives "zh", "de_DE" gives "de",
    // and "deu" stays whole.
    const QString code = languageId.section(u'-', 0, 0).section(u'_', 0, 0);
    return code.isEmpty() ? QLocale::AnyLanguage : QLocale::codeToLanguage(code);
}

std::optional<platform::TtsVoice> voiceForLanguage(const QList<platform::TtsVoice> &voices, const QString &languageId)
{
    // The whole list is tried for an exact id before any looser match, so an "en-GB" voice wins
    // even when an "en-US" voice stands before it.
    const auto exact = std::find_if(voices.begin(), voices.end(), [&](const platform::TtsVoice &voice) {
        return languageIdOfVoiceLocale(voice.locale).compare(languageId, Qt::CaseInsensitive) == 0;
    });
    if (exact != voices.end())
        return *exact;
    const QLocale::Language language = languageOfId(languageId);
    // Unknown codes all become AnyLanguage, so without this return an unknown id would match any
    // voice whose locale is unknown too.
    if (language == QLocale::AnyLanguage)
        return std::nullopt;
    const auto same = std::find_if(voices.begin(), voices.end(), [&](const platform::TtsVoice &voice) {
        return languageOfId(voice.locale) == language;
    });
    return same == voices.end() ? std::nullopt : std::optional(*same);
}

QString cleanVoiceName(const QString &name)
{
    return QString(name).remove(u" Desktop"_s).remove(u"-network"_s);
}

QString voiceChoiceName(const QString &languageName, const QString &voiceName)
{
    const QString voice = cleanVoiceName(voiceName);
    // An empty voice name would otherwise leave a trailing space. "English (America)" with the
    // voice "English" stays "English (America)".
    if (voice.isEmpty() || beginsWithWords(languageName, voice))
        return languageName;
    if (beginsWithWords(voice, languageName))
        return voice;
    return languageName + u' ' + voice;
}

QString voicesText(const QList<platform::TtsVoice> &voices)
{
    QJsonArray list;
    for (const platform::TtsVoice &voice : voices)
        list.append(QJsonObject{{u"name"_s, voice.name}, {u"locale"_s, voice.locale}});
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

QList<platform::TtsVoice> sortedByLocale(QList<platform::TtsVoice> voices)
{
    std::stable_sort(voices.begin(), voices.end(), [](const auto &a, const auto &b) { return a.locale < b.locale; });
    return voices;
}

StartingSpeechLanguage startingSpeechLanguage(const QList<platform::TtsVoice> &voices,
                                              const std::optional<LanguageChoice> &stored,
                                              const QJsonArray &languageList)
{
    StartingSpeechLanguage start{stored.value_or(LanguageChoice{u"en-US"_s, u"English(US)"_s})};
    // A reference into start, so the changes below land in the value returned.
    LanguageChoice &language = start.language;
    const bool spoken =
        std::any_of(voices.begin(), voices.end(), [&](const auto &voice) { return voice.locale == language.id; });
    // Without voices the choice stays as it is; this also guards the voices.first() calls below,
    // which need a list that is not empty.
    if (spoken || voices.isEmpty())
        return start;
    LoggerUtils::d(u"synthesis language is not support:"_s + language.id);
    language.id = voices.first().locale;
    const QString voiceName = cleanVoiceName(voices.first().name);
    for (const QJsonValue entry : languageList) {
        const LanguageChoice listed = LanguageChoice::fromListEntry(entry.toObject(), u"subname_en"_s);
        // store is set only on a match: a locale the language list lacks is used for this start
        // but not marked for storing.
        if (listed.id == language.id) {
            language.name = voiceChoiceName(listed.name, voiceName);
            start.store = true;
            break;
        }
    }
    LoggerUtils::d(u"synthesis language get default support:"_s + language.id + u", "_s + language.name);
    return start;
}

QList<LanguageChoice> speechLanguageChoices(const QList<platform::TtsVoice> &voices, const QJsonArray &languageList,
                                            const QString &nameKey)
{
    QList<LanguageChoice> rows;
    for (const platform::TtsVoice &voice : voices) {
        const QString locale = languageIdOfVoiceLocale(voice.locale);
        for (const QJsonValue entry : languageList) {
            const LanguageChoice language = LanguageChoice::fromListEntry(entry.toObject(), nameKey);
            LoggerUtils::d(u"load langId:"_s + language.id + u", "_s + locale);
            if (language.id != locale)
                continue;
            // Several voices can lead to one id: "zh" and "zh-Hans-CN" both become "zh-CN". The
            // first one makes the row and names it; for the later ones the break leaves the inner
            // loop and goes on to the next voice.
            const bool listed =
                std::any_of(rows.begin(), rows.end(), [&](const LanguageChoice &row) { return row.id == language.id; });
            if (listed)
                break;
            const QString voiceName = cleanVoiceName(voice.name);
            const QString shown = voiceChoiceName(language.name, voiceName);
            LoggerUtils::d(u"newName:"_s + shown + u", voice:"_s + voiceName + u", name:"_s + language.name);
            rows.append(LanguageChoice{language.id, shown});
            break;
        }
    }
    return rows;
}

} // namespace scrivio
