#pragma once

#include "scrivio/platform/text_to_speech.h"
#include "state/language_choice.h"

#include <QJsonArray>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace scrivio {

// How speech languages and the engine's voices meet: which voice speaks a language choice,
// how a choice is named after its voice, which language the home screen starts with, and the
// rows of the speech language list. The home screen, the language list and the speech
// controller all go by these rules.

// The language id a voice's locale stands for: "zh" and "zh-Hans..." are "zh-CN",
// "zh-Hant..." "zh-HK", "en" "en-US"; others stay as they are.
QString languageIdOfVoiceLocale(const QString &locale);

// A voice's name as the language choices show it: without the engines' " Desktop" and
// "-network" marks.
QString cleanVoiceName(const QString &name);

// The name a language choice shows for a voice of the language: the language's name and the
// voice's (cleaned), each once. A voice named after its language ("German", "English (America)",
// as eSpeak NG names its voices) shows the longer of the two names alone. The shown name always
// contains the voice's, which is how the speech controller finds the voice again.
QString voiceChoiceName(const QString &languageName, const QString &voiceName);

// The language a language id or a voice's locale names: "en-US", "en", "zh-Hans-CN", "deu",
// "de_DE"; AnyLanguage when it names none.
QLocale::Language languageOfId(const QString &languageId);

// A voice that speaks the language of languageId: one whose locale is that id ("en-GB"), else
// the first of the same language ("en-US" for "en-GB", "de-DE" for "deu"); none when no voice
// speaks it.
std::optional<platform::TtsVoice> voiceForLanguage(const QList<platform::TtsVoice> &voices, const QString &languageId);

// The voices as the log shows them: a compact JSON list of {"name", "locale"}.
QString voicesText(const QList<platform::TtsVoice> &voices);

// The voices by locale, voices of the same locale in the engine's order.
QList<platform::TtsVoice> sortedByLocale(QList<platform::TtsVoice> voices);

// The speech language the home screen starts with, among voices sorted by locale (not none).
struct StartingSpeechLanguage {
    LanguageChoice language;
    // The language was chosen for the user and named from the language list: it is to be
    // stored, so that the next start finds it.
    bool store = false;
};

// The stored choice (none when there is none or it cannot be read, then English (US)) stays
// when a voice speaks its language. Otherwise the first voice's language is taken, named from
// the language list's English names after the voice; not found in the list, it keeps the
// name it had.
StartingSpeechLanguage startingSpeechLanguage(const QList<platform::TtsVoice> &voices,
                                              const std::optional<LanguageChoice> &stored,
                                              const QJsonArray &languageList);

// The rows of the speech language list: one per language of the language list that a voice
// speaks, in the voices' order, named after the language's first voice. nameKey picks the
// language's names ("subname_de", ...).
QList<LanguageChoice> speechLanguageChoices(const QList<platform::TtsVoice> &voices, const QJsonArray &languageList,
                                            const QString &nameKey);

} // namespace scrivio
