/*
 * Checks, by tables of inputs and expected results, three functions that turn a reader's choice
 * into a dictionary request: lookUpWord trims the chosen text, translationDatabase names the
 * bilingual database for two languages, and definitionLanguage tells which language a definition
 * is in. Each call depends on its arguments alone, so rows can be added or reordered freely.
 */
#include "state/dict_languages.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace scrivio;

// The word the reader chose, made ready for the server, and the bilingual database that
// translates it.
class TestDictLanguages : public QObject {
    Q_OBJECT
private slots:
    void theChosenWordLosesWhatSurroundsIt_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("word");
        QTest::newRow("plain") << u"garden"_s << u"garden"_s;
        QTest::newRow("quotes and a comma") << u"“Garden,”"_s << u"Garden"_s;
        QTest::newRow("spaces and a full stop") << u"  pen. "_s << u"pen"_s;
        // Only the ends are trimmed: the "!" goes, but the apostrophe has letters on both sides
        // and is part of the word.
        QTest::newRow("an apostrophe inside stays") << u"don't!"_s << u"don't"_s;
        QTest::newRow("a hyphen inside stays") << u"(well-known)"_s << u"well-known"_s;
        QTest::newRow("diacritics") << u"«café»"_s << u"café"_s;
        QTest::newRow("Japanese with its full stop") << u"「辞書」。"_s << u"辞書"_s;
        // This character takes two UTF-16 units. Neither is a letter when looked at alone, so
        // trimming unit by unit would lose it.
        QTest::newRow("a character beyond the BMP") << u"𠀋。"_s << u"𠀋"_s;
        // Nothing is left to look up, so the result is empty.
        QTest::newRow("only punctuation") << u"..."_s << QString();
    }
    void theChosenWordLosesWhatSurroundsIt()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, word);
        QCOMPARE(lookUpWord(chosen), word);
    }

    void theTranslationComesFromTheFreeDictPair_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("database");
        // Regions are dropped and the codes become three letters long: en-US gives eng, de-DE
        // gives deu, joined as fd-eng-deu.
        QTest::newRow("English scan, German reader") << u"en-US"_s << u"de-DE"_s << u"fd-eng-deu"_s;
        QTest::newRow("German scan, English reader") << u"de"_s << u"en-US"_s << u"fd-deu-eng"_s;
        QTest::newRow("Japanese scan") << u"ja-JP"_s << u"en-GB"_s << u"fd-jpn-eng"_s;
        // Both sides come down to English, and there is nothing to translate, so no database is
        // named.
        QTest::newRow("the same language") << u"en-US"_s << u"en-GB"_s << QString();
        QTest::newRow("no code") << u"xx-YY"_s << u"en-US"_s << QString();
        QTest::newRow("no target") << u"en-US"_s << QString() << QString();
        QTest::newRow("a target by its FreeDict code") << u"en-US"_s << u"pol"_s << u"fd-eng-pol"_s;
    }
    void theTranslationComesFromTheFreeDictPair()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, database);
        QCOMPARE(translationDatabase(from, to), database);
    }

    // Definitions are said in the language their dictionary writes in.
    void definitionsAreInTheirDictionarysLanguage_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("language");
        // The code is returned as it stands in the name, "deu" and not "de".
        QTest::newRow("a FreeDict pair: its second language") << u"fd-eng-deu"_s << u"deu"_s;
        QTest::newRow("WordNet") << u"wn"_s << u"en"_s;
        QTest::newRow("GCIDE") << u"gcide"_s << u"en"_s;
        QTest::newRow("a database not known here: the word's language") << u"duden"_s << u"de-DE"_s;
        // It has the prefix but only one language, so the word's own language is used.
        QTest::newRow("a name like a pair, but not one") << u"fd-eng"_s << u"de-DE"_s;
    }
    void definitionsAreInTheirDictionarysLanguage()
    {
        QFETCH(QString, database);
        QFETCH(QString, language);
        // The word's language is de-DE in all rows, a value no dictionary rule here gives, so a
        // result of de-DE shows that the fallback was taken.
        QCOMPARE(definitionLanguage(database, u"de-DE"_s), language);
    }
};

QTEST_APPLESS_MAIN(TestDictLanguages)
#include "test_dict_languages.moc"
