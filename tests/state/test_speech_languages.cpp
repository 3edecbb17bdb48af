// How speech languages meet the engine's voices: the voice names, the language the home screen
// starts with, and the rows of the speech language list.
#include "state/speech_languages.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace scrivio;
using platform::TtsVoice;
using Voices = QList<TtsVoice>;

// Q_DECLARE_METATYPE specialises a template, so it must stand outside every namespace. It lets the
// optional pass through a QTest column between addColumn() and QFETCH.
Q_DECLARE_METATYPE(std::optional<scrivio::LanguageChoice>)

namespace {

// A language list with English and German names, as the asset has them.
QJsonArray languageList()
{
    // Each entry carries both name keys, so a test can ask for names in either language without a
    // second list.
    const auto entry = [](const QString &id, const QString &english, const QString &german) {
        return QJsonObject{{u"langId"_s, id}, {u"subname_en"_s, english}, {u"subname_de"_s, german}};
    };
    return {entry(u"de-DE"_s, u"German"_s, u"Deutsch"_s), entry(u"en-US"_s, u"English"_s, u"Englisch"_s),
            entry(u"zh-CN"_s, u"Chinese (Simplified)"_s, u"Chinesisch (vereinfacht)"_s),
            entry(u"zh-HK"_s, u"Chinese (Traditional, Hong Kong)"_s, u"Chinesisch (traditionell, Hongkong)"_s)};
}

// Flattens each choice to "id=name" in list order, so one QCOMPARE checks ids, names and order
// together and a failure prints the readable row.
QStringList shown(const QList<LanguageChoice> &choices)
{
    QStringList rows;
    for (const LanguageChoice &choice : choices)
        rows.append(choice.id + u'=' + choice.name);
    return rows;
}

} // namespace

class TestSpeechLanguages : public QObject {
    Q_OBJECT
private slots:
    void voiceNamesLoseTheEngineMarks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("Desktop") << u"Microsoft Zira Desktop"_s << u"Microsoft Zira"_s;
        QTest::newRow("network") << u"Aria-network"_s << u"Aria"_s;
        // Both marks go in one call: "Aria Desktop-network" ends as "Aria", with no space or
        // hyphen left behind.
        QTest::newRow("both") << u"Aria Desktop-network"_s << u"Aria"_s;
        QTest::newRow("every occurrence") << u"A Desktop B Desktop"_s << u"A B"_s;
        // Here "Desktop" has no space before it and "network" has a space where the mark needs a
        // hyphen, so neither is cut.
        QTest::newRow("the mark only with its space or hyphen") << u"Desktop network"_s << u"Desktop network"_s;
        QTest::newRow("plain") << u"Anna"_s << u"Anna"_s;
    }
    void voiceNamesLoseTheEngineMarks()
    {
        QFETCH(QString, name);
        QFETCH(QString, cleaned);
        QCOMPARE(cleanVoiceName(name), cleaned);
    }

    void theStartingLanguageIsTheStoredOneWhenAVoiceSpeaksIt_data()
    {
        QTest::addColumn<Voices>("voices"); // sorted by locale
        QTest::addColumn<std::optional<LanguageChoice>>("stored");
        QTest::addColumn<LanguageChoice>("language");
        QTest::addColumn<bool>("store");
        const Voices voices{{u"Anna"_s, u"de-DE"_s}, {u"Zira Desktop"_s, u"en-US"_s}};
        QTest::newRow("stored and spoken") << voices << std::optional(LanguageChoice{u"de-DE"_s, u"German Anna"_s})
                                           << LanguageChoice{u"de-DE"_s, u"German Anna"_s} << false;
        // The default stays exactly as it is, "English(US)", and is not renamed after the English
        // voice. Nothing has changed, so nothing is to be stored.
        QTest::newRow("nothing stored, English spoken")
            << voices << std::optional<LanguageChoice>() << LanguageChoice{u"en-US"_s, u"English(US)"_s} << false;
        // No voice speaks ja-JP, so the choice moves to the first voice, Anna with de-DE. The name
        // joins the list's English name and the voice's name, "German" and "Anna", and the new
        // choice is to be stored.
        QTest::newRow("stored but not spoken: the first voice, named from the list")
            << voices << std::optional(LanguageChoice{u"ja-JP"_s, u"Japanese"_s})
            << LanguageChoice{u"de-DE"_s, u"German Anna"_s} << true;
        QTest::newRow("the voice's engine marks go")
            << Voices{{u"Hedda Desktop"_s, u"de-DE"_s}} << std::optional<LanguageChoice>()
            << LanguageChoice{u"de-DE"_s, u"German Hedda"_s} << true;
        // Joining both parts here would give "German German"; a voice name equal to the language
        // name is left out.
        QTest::newRow("a voice named after its language names it once")
            << Voices{{u"German"_s, u"de-DE"_s}} << std::optional<LanguageChoice>()
            << LanguageChoice{u"de-DE"_s, u"German"_s} << true;
        // The id still comes from the voice while the name stays the default, and this mixed
        // result is not to be stored.
        QTest::newRow("the first voice's language is not listed: it keeps the name")
            << Voices{{u"Nobody"_s, u"xx-XX"_s}} << std::optional<LanguageChoice>()
            << LanguageChoice{u"xx-XX"_s, u"English(US)"_s} << false;
    }
    void theStartingLanguageIsTheStoredOneWhenAVoiceSpeaksIt()
    {
        QFETCH(Voices, voices);
        QFETCH(std::optional<LanguageChoice>, stored);
        QFETCH(LanguageChoice, language);
        QFETCH(bool, store);
        const StartingSpeechLanguage start = startingSpeechLanguage(voices, stored, languageList());
        QCOMPARE(start.language, language);
        QCOMPARE(start.store, store);
    }

    void voicesAreSortedByLocaleKeepingTheEnginesOrderWithinOne()
    {
        // Zira and David share en-US and must stay in this order, which only a stable sort
        // guarantees; sorting by name too would put David first. Anna moves to the front because
        // de-DE sorts before en-US and zh.
        const Voices sorted = sortedByLocale(
            {{u"Zira"_s, u"en-US"_s}, {u"Anna"_s, u"de-DE"_s}, {u"David"_s, u"en-US"_s}, {u"Huihui"_s, u"zh"_s}});
        QStringList names;
        for (const TtsVoice &voice : sorted)
            names.append(voice.name);
        QCOMPARE(names, (QStringList{u"Anna"_s, u"Zira"_s, u"David"_s, u"Huihui"_s}));
    }

    void theSpeechLanguageListHasOneRowPerSpokenLanguage_data()
    {
        QTest::addColumn<Voices>("voices");
        QTest::addColumn<QString>("nameKey");
        QTest::addColumn<QStringList>("rows");
        // Five voices give three rows: David is a second en-US voice, and xx-XX is not in the
        // language list. The bare "zh" counts as zh-CN, and "zh-Hant-HK" matches zh-HK although a
        // script stands between language and region.
        const Voices voices{{u"Zira Desktop"_s, u"en-US"_s},
                            {u"David"_s, u"en-US"_s},
                            {u"Huihui"_s, u"zh"_s},
                            {u"Tracy-network"_s, u"zh-Hant-HK"_s},
                            {u"Nobody"_s, u"xx-XX"_s}};
        QTest::newRow("the first voice of each listed language, in the voices' order")
            << voices << u"subname_en"_s
            << QStringList{u"en-US=English Zira"_s, u"zh-CN=Chinese (Simplified) Huihui"_s,
                           u"zh-HK=Chinese (Traditional, Hong Kong) Tracy"_s};
        // The voice says only "en", yet the row carries the list's id, en-US. A row's id is
        // therefore not necessarily the locale of its voice.
        QTest::newRow("named in the interface language")
            << Voices{{u"Anna"_s, u"de-DE"_s}, {u"Zira"_s, u"en"_s}} << u"subname_de"_s
            << QStringList{u"de-DE=Deutsch Anna"_s, u"en-US=Englisch Zira"_s};
        QTest::newRow("no voices") << Voices{} << u"subname_en"_s << QStringList{};
    }
    void theSpeechLanguageListHasOneRowPerSpokenLanguage()
    {
        QFETCH(Voices, voices);
        QFETCH(QString, nameKey);
        QFETCH(QStringList, rows);
        QCOMPARE(shown(speechLanguageChoices(voices, languageList(), nameKey)), rows);
    }

    // A text in a language is said by a voice of that language: its own region first.
    void aLanguageFindsItsVoice_data()
    {
        QTest::addColumn<QString>("languageId");
        QTest::addColumn<QString>("voice"); // "" for none
        QTest::newRow("its own region") << u"en-GB"_s << u"Daniel"_s;
        // There is no en-AU voice, so the first voice of the same language in list order is taken:
        // Zira, ahead of Daniel.
        QTest::newRow("another region of the language") << u"en-AU"_s << u"Zira"_s;
        QTest::newRow("the language alone") << u"de"_s << u"Hedda"_s;
        // The three-letter code "deu" has to find the same voice as the two-letter "de".
        QTest::newRow("a FreeDict code") << u"deu"_s << u"Hedda"_s;
        QTest::newRow("an underscore") << u"de_AT"_s << u"Hedda"_s;
        QTest::newRow("a bare \"zh\" voice speaks zh-CN") << u"zh-CN"_s << u"Huihui"_s;
        QTest::newRow("no voice speaks it") << u"ja-JP"_s << QString();
        QTest::newRow("not a language") << u"xx-YY"_s << QString();
        QTest::newRow("nothing") << QString() << QString();
    }
    void aLanguageFindsItsVoice()
    {
        QFETCH(QString, languageId);
        QFETCH(QString, voice);
        const Voices voices{
            {u"Zira"_s, u"en-US"_s}, {u"Daniel"_s, u"en-GB"_s}, {u"Hedda"_s, u"de-DE"_s}, {u"Huihui"_s, u"zh"_s}};
        const std::optional<TtsVoice> found = voiceForLanguage(voices, languageId);
        // A missing voice is compared as an empty string, which lets one QString column hold both
        // outcomes.
        QCOMPARE(found ? found->name : QString(), voice);
    }

    void theLogShowsTheVoicesAsACompactList()
    {
        // The names are logged raw, with "Desktop" still in them, unlike the names in the language
        // list. QJsonObject keeps its keys sorted, so "locale" comes before "name".
        QCOMPARE(voicesText({{u"Zira Desktop"_s, u"en-US"_s}, {u"Huihui"_s, u"zh"_s}}),
                 uR"([{"locale":"en-US","name":"Zira Desktop"},{"locale":"zh","name":"Huihui"}])"_s);
        QCOMPARE(voicesText({}), u"[]"_s);
    }
};

// These tests need no window or GUI application, so a core application is enough. The moc include
// has to follow the class because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSpeechLanguages)
#include "test_speech_languages.moc"
