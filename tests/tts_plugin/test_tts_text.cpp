// What the speech engines make of text, language tags and values, without an engine.
#include "speech_text.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace scrivio::tts;

// Feeds fixed inputs to the speech helpers and compares the results with tables of expected
// values, from sentence splitting and SSML marks to language tags, value scales, SAPI escaping and
// voice lists. Qt Test calls the private slots. One whose name ends in _data is not a test: it
// runs before the slot it is named after, which then runs once for each row and picks up the
// columns by name with QFETCH. The tests share no state, so they can run singly or in any order.
class TestTtsText : public QObject {
    Q_OBJECT

private slots:
    void splitsSentences_data();
    void splitsSentences();
    void spokenPieces_data();
    void spokenPieces();
    void ssmlMarksEachPieceFromTheFirstSentenceAsked();
    void parsesSpokenMarks_data();
    void parsesSpokenMarks();
    void languageIdFromSpeechd_data();
    void languageIdFromSpeechd();
    void mandarinWithoutRegionAlsoServesTaiwan_data();
    void mandarinWithoutRegionAlsoServesTaiwan();
    void languageIdFromLocale_data();
    void languageIdFromLocale();
    void mapsValuesOntoSpeechdScales_data();
    void mapsValuesOntoSpeechdScales();
    void escapesForSapiAndMapsOffsetsBack();
    void readsVoiceListWithoutVariantCombinations();
    void voiceVariantsAreToldByTheWholeNameOfAVoiceOfTheModule_data();
    void voiceVariantsAreToldByTheWholeNameOfAVoiceOfTheModule();
};

void TestTtsText::splitsSentences_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("sentences");
    QTest::newRow("terminators") << u"One. Two? Three!"_s << QStringList{u"One."_s, u"Two?"_s, u"Three!"_s};
    QTest::newRow("blanks around") << u"  One.   Two.  "_s << QStringList{u"One."_s, u"Two."_s};
    QTest::newRow("no terminator at the end") << u"One. and two"_s << QStringList{u"One."_s, u"and two"_s};
    // A dot ends a sentence only if a blank, a closing mark or the end of the text follows, so
    // "3.14" and "example.com" stay in one piece.
    QTest::newRow("dots inside words and numbers")
        << u"Pi is 3.14 on example.com today. Yes."_s << QStringList{u"Pi is 3.14 on example.com today."_s, u"Yes."_s};
    // A run of terminators ends one sentence, not several: "Wait..." must not leave two sentences
    // that are only dots.
    QTest::newRow("runs of terminators") << u"Wait... what?! Fine."_s
                                         << QStringList{u"Wait..."_s, u"what?!"_s, u"Fine."_s};
    QTest::newRow("closing quote stays") << u"He said \"Stop.\" Then he left."_s
                                         << QStringList{u"He said \"Stop.\""_s, u"Then he left."_s};
    // Full-width marks end a sentence with nothing after them, since this text has no blanks to
    // wait for.
    QTest::newRow("full-width, no blank after")
        << u"你好。今天好吗？很好！"_s << QStringList{u"你好。"_s, u"今天好吗？"_s, u"很好！"_s};
    // A line end closes a sentence even without a terminator, and the empty line between "two" and
    // "three" yields no empty sentence.
    QTest::newRow("line ends") << u"line one\nline two\r\n\r\nline three"_s
                               << QStringList{u"line one"_s, u"line two"_s, u"line three"_s};
    QTest::newRow("only blanks") << u" \n\t \n"_s << QStringList{};
}

void TestTtsText::splitsSentences()
{
    QFETCH(QString, text);
    QFETCH(QStringList, sentences);
    QStringList found;
    int previousEnd = 0;
    for (const Sentence &sentence : splitSentences(text)) {
        // Ranges must come in order, not overlap, hold at least one character and stay inside the
        // text; the end is exclusive. Touching is allowed, as in the full-width row, where a
        // sentence starts right where the last one ended. The check comes before mid(), which
        // would quietly clip a range that runs past the text.
        QVERIFY(sentence.start >= previousEnd && sentence.end > sentence.start && sentence.end <= text.size());
        previousEnd = sentence.end;
        found.append(text.mid(sentence.start, sentence.end - sentence.start));
    }
    QCOMPARE(found, sentences);
}

void TestTtsText::spokenPieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");
    // Any blank, the tab included, separates words, and punctuation stays with the word it
    // touches.
    QTest::newRow("words") << u"  Seven small\tbirds, (sat)  "_s
                           << QStringList{u"Seven"_s, u"small"_s, u"birds,"_s, u"(sat)"_s};
    // A long word of a spaced script stays whole: a mark inside it would change how it sounds.
    QTest::newRow("long word") << u"Donaudampfschifffahrt ja"_s << QStringList{u"Donaudampfschifffahrt"_s, u"ja"_s};
    // Text without spaces is cut after four characters, so these thirteen give pieces of 4, 4, 4
    // and 1.
    QTest::newRow("Japanese without spaces")
        << u"日本語の文章を読み上げます"_s << QStringList{u"日本語の"_s, u"文章を読"_s, u"み上げま"_s, u"す"_s};
    QTest::newRow("Chinese with its punctuation")
        << u"我们今天去公园，好吗"_s << QStringList{u"我们今天"_s, u"去公园，"_s, u"好吗"_s};
    // The Latin letters and the digit count towards the four: "Qt6" and one kana fill the first
    // piece.
    QTest::newRow("Latin run into Japanese") << u"Qt6アプリです"_s << QStringList{u"Qt6ア"_s, u"プリです"_s};
    QTest::newRow("Korean words have spaces") << u"안녕하세요 여러분"_s << QStringList{u"안녕하세요"_s, u"여러분"_s};
    // A character outside the BMP is never cut in two.
    QTest::newRow("surrogate pairs") << u"𠀋𠀋𠀋𠀋𠀋"_s << QStringList{u"𠀋𠀋𠀋𠀋"_s, u"𠀋"_s};
}

void TestTtsText::spokenPieces()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    const QString trimmed = text.trimmed();
    // Offsets refer to the untrimmed text. In the "words" row two blanks lead, so the range handed
    // over starts at 2, not 0.
    const int start = int(text.indexOf(trimmed));
    QStringList found;
    // The qualified name is needed here: inside the class the plain name would find the test slot.
    for (const TextRange &piece : scrivio::tts::spokenPieces(text, {start, start + int(trimmed.size())})) {
        // Asking for the end of a single piece, with the same limit, must give the same cut as
        // listing them all; otherwise the two functions would disagree on where a piece stops.
        QCOMPARE(spokenPieceEnd(text, piece.start, start + int(trimmed.size())), piece.end);
        found.append(text.mid(piece.start, piece.end - piece.start));
    }
    QCOMPARE(found, pieces);
}

void TestTtsText::ssmlMarksEachPieceFromTheFirstSentenceAsked()
{
    // The numbers in the marks below are offsets into this string: "1" stands at 3, "<" at 5, "2?"
    // at 7, and the second Japanese piece at 23.
    const QString text = u"Is 1 < 2? Yes\u0007sir. 日本語の文章"_s;
    const QList<Sentence> sentences = splitSentences(text);
    QCOMPARE(sentences.size(), 3);
    // A mark before every piece: the first named after its sentence, the others after the
    // sentence and the piece's place in the text. A control character is no blank between
    // pieces, and XML cannot carry it: it is read as a space.
    QCOMPARE(sentencesToSsml(text, sentences, 0),
             u"<speak><s><mark name=\"0\"/>Is <mark name=\"0.3\"/>1 <mark name=\"0.5\"/>&lt; "
             "<mark name=\"0.7\"/>2?</s> <s><mark name=\"1\"/>Yes sir.</s> "
             "<s><mark name=\"2\"/>日本語の<mark name=\"2.23\"/>文章</s></speak>"_s);
    // Starting at a later sentence leaves the names as they were: the third sentence is still "2"
    // and its second piece "2.23", so a mark can be looked up in the same list and text wherever
    // reading began.
    QCOMPARE(sentencesToSsml(text, sentences, 2),
             u"<speak><s><mark name=\"2\"/>日本語の<mark name=\"2.23\"/>文章</s></speak>"_s);
}

void TestTtsText::parsesSpokenMarks_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<int>("sentence");
    QTest::addColumn<int>("pieceStart");
    // A piece start of -1 beside a valid sentence means that the mark names the sentence alone.
    QTest::newRow("sentence") << u"2"_s << 2 << -1;
    QTest::newRow("piece") << u"2.17"_s << 2 << 17;
    QTest::newRow("negative") << u"-1"_s << -1 << -1;
    // A mark is taken whole or not at all: the valid "2" before the dot is dropped too, and both
    // fields become -1.
    QTest::newRow("negative piece") << u"2.-3"_s << -1 << -1;
    QTest::newRow("no sentence") << u".3"_s << -1 << -1;
    QTest::newRow("no piece") << u"3."_s << -1 << -1;
    QTest::newRow("two dots") << u"1.2.3"_s << -1 << -1;
    QTest::newRow("another program's") << u"mark"_s << -1 << -1;
    QTest::newRow("empty") << QString() << -1 << -1;
}

void TestTtsText::parsesSpokenMarks()
{
    QFETCH(QString, mark);
    QFETCH(int, sentence);
    QFETCH(int, pieceStart);
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(parseSpokenMark(mark), (SpokenMark{sentence, pieceStart}));
}

void TestTtsText::languageIdFromSpeechd_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("id");
    // "none" in the variant field stands for no variant.
    QTest::newRow("language and region") << u"en-US"_s << u"none"_s << u"en-US"_s;
    QTest::newRow("lower-case region") << u"en-us"_s << u"none"_s << u"en-US"_s;
    QTest::newRow("underscore") << u"pt_BR"_s << u"none"_s << u"pt-BR"_s;
    // The variant supplies the region only when it looks like one: "us" becomes US, while "Adam"
    // and "Annie" below leave the language as it is or with its default region.
    QTest::newRow("region in the variant") << u"en"_s << u"us"_s << u"en-US"_s;
    QTest::newRow("voice variant is no region") << u"en-GB"_s << u"Adam"_s << u"en-GB"_s;
    // A language alone is spoken where it is most likely spoken.
    QTest::newRow("bare language") << u"de"_s << u"none"_s << u"de-DE"_s;
    QTest::newRow("bare language, voice variant") << u"ja"_s << u"Annie"_s << u"ja-JP"_s;
    QTest::newRow("bare Korean") << u"ko"_s << u"none"_s << u"ko-KR"_s;
    QTest::newRow("bare Spanish") << u"es"_s << u"none"_s << u"es-ES"_s;
    QTest::newRow("bare Dutch") << u"NL"_s << u"none"_s << u"nl-NL"_s;
    // With no likely region to add, the code comes back unchanged.
    QTest::newRow("language unknown to Qt") << u"qdb"_s << u"none"_s << u"qdb"_s;
    // eSpeak NG's own codes.
    QTest::newRow("Mandarin") << u"cmn"_s << u"none"_s << u"zh-CN"_s;
    QTest::newRow("Mandarin, region in the variant") << u"cmn"_s << u"tw"_s << u"zh-TW"_s;
    // The region is put in before "pinyin", because a language tag runs language, script, region,
    // variant.
    QTest::newRow("Mandarin read as Pinyin") << u"cmn-LATN-PINYIN"_s << u"none"_s << u"zh-Latn-CN-pinyin"_s;
    QTest::newRow("Cantonese") << u"yue"_s << u"none"_s << u"zh-HK"_s;
    QTest::newRow("Portuguese of Portugal") << u"pt"_s << u"none"_s << u"pt-PT"_s;
    QTest::newRow("Portuguese of Brazil") << u"pt-BR"_s << u"none"_s << u"pt-BR"_s;
    QTest::newRow("numeric region") << u"es-419"_s << u"none"_s << u"es-419"_s;
    // Case is set by the kind of subtag: language lower, script with a capital, region upper.
    QTest::newRow("script") << u"ZH-hans-cn"_s << u"none"_s << u"zh-Hans-CN"_s;
    QTest::newRow("script, region in the variant") << u"sr-latn"_s << u"rs"_s << u"sr-Latn-RS"_s;
    QTest::newRow("dialect after the region") << u"en-GB-SCOTLAND"_s << u"none"_s << u"en-GB-scotland"_s;
    // What follows "x" is private, so "RP" is lowered like the rest and not read as a region.
    QTest::newRow("private use") << u"en-GB-X-RP"_s << u"none"_s << u"en-GB-x-rp"_s;
    QTest::newRow("nothing") << u""_s << u"none"_s << u""_s;
}

void TestTtsText::languageIdFromSpeechd()
{
    QFETCH(QString, language);
    QFETCH(QString, variant);
    QFETCH(QString, id);
    QCOMPARE(scrivio::tts::languageIdFromSpeechd(language, variant), id);
}

void TestTtsText::mandarinWithoutRegionAlsoServesTaiwan_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QStringList>("ids");
    // The default region comes first and Taiwan is added after it. Any region given, in the tag or
    // in the variant, leaves one id, as the rows below show.
    QTest::newRow("eSpeak's Mandarin") << u"cmn"_s << u"none"_s << QStringList{u"zh-CN"_s, u"zh-TW"_s};
    QTest::newRow("bare Chinese") << u"zh"_s << u"none"_s << QStringList{u"zh-CN"_s, u"zh-TW"_s};
    QTest::newRow("mainland named") << u"zh-CN"_s << u"none"_s << QStringList{u"zh-CN"_s};
    QTest::newRow("mainland in the variant") << u"cmn"_s << u"cn"_s << QStringList{u"zh-CN"_s};
    QTest::newRow("Cantonese") << u"yue"_s << u"none"_s << QStringList{u"zh-HK"_s};
    QTest::newRow("Pinyin") << u"cmn-latn-pinyin"_s << u"none"_s << QStringList{u"zh-Latn-CN-pinyin"_s};
    QTest::newRow("German") << u"de"_s << u"none"_s << QStringList{u"de-DE"_s};
    // No language gives an empty list, not a list holding one empty id.
    QTest::newRow("nothing") << u""_s << u"none"_s << QStringList{};
}

void TestTtsText::mandarinWithoutRegionAlsoServesTaiwan()
{
    QFETCH(QString, language);
    QFETCH(QString, variant);
    QFETCH(QStringList, ids);
    QCOMPARE(languageIdsOfSpeechdVoice(language, variant), ids);
}

void TestTtsText::languageIdFromLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("id");
    QTest::newRow("en-US") << QLocale(QLocale::English, QLocale::UnitedStates) << u"en-US"_s;
    QTest::newRow("language only gets its main region") << QLocale(u"ja"_s) << u"ja-JP"_s;
    // The script is left out of the id: zh-HK, not zh-Hant-HK.
    QTest::newRow("traditional Chinese in Hong Kong")
        << QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::HongKong) << u"zh-HK"_s;
    // The C locale names no language, so the id is empty.
    QTest::newRow("C") << QLocale::c() << u""_s;
}

void TestTtsText::languageIdFromLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, id);
    QCOMPARE(scrivio::tts::languageIdFromLocale(locale), id);
}

// Each scale ends at -100 and 100, but its middle differs: 0.5 for rate and volume, 1.0 for pitch.
// Rate 0.8 lies 0.3 above its middle, of 0.5 possible, and gives 60. Pitch has two slopes: 0.75 is
// halfway down to 0.5 and gives -50, while 1.5 is halfway up to 2.0 and gives 50. Values outside
// the range are held at its ends.
void TestTtsText::mapsValuesOntoSpeechdScales_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("mapped");
    QTest::newRow("rate slowest") << u"rate"_s << 0.0 << -100;
    QTest::newRow("rate slower") << u"rate"_s << 0.25 << -50;
    QTest::newRow("rate normal") << u"rate"_s << 0.5 << 0;
    QTest::newRow("rate faster") << u"rate"_s << 0.8 << 60;
    QTest::newRow("rate fastest") << u"rate"_s << 1.0 << 100;
    QTest::newRow("rate beyond") << u"rate"_s << 1.7 << 100;
    QTest::newRow("pitch lowest") << u"pitch"_s << 0.5 << -100;
    QTest::newRow("pitch lower") << u"pitch"_s << 0.75 << -50;
    QTest::newRow("pitch normal") << u"pitch"_s << 1.0 << 0;
    QTest::newRow("pitch higher") << u"pitch"_s << 1.5 << 50;
    QTest::newRow("pitch highest") << u"pitch"_s << 2.0 << 100;
    QTest::newRow("pitch below") << u"pitch"_s << 0.1 << -100;
    QTest::newRow("volume full") << u"volume"_s << 1.0 << 100;
    QTest::newRow("volume half") << u"volume"_s << 0.5 << 0;
    QTest::newRow("volume none") << u"volume"_s << 0.0 << -100;
}

void TestTtsText::mapsValuesOntoSpeechdScales()
{
    QFETCH(QString, scale);
    QFETCH(double, value);
    QFETCH(int, mapped);
    // Any scale name other than "rate" and "pitch" goes to the volume function.
    const int result = scale == u"rate"_s ? speechdRate(value)
        : scale == u"pitch"_s             ? speechdPitch(value)
                                          : speechdVolume(value);
    QCOMPARE(result, mapped);
}

// Only "<" and "&" are replaced; ">" stays. The length of an escaped prefix is the place where the
// next character lands: "a<" becomes "a&lt;", five long, so offset 5 must lead back to 2. The loop
// includes the text's size, so the end position is checked as well.
void TestTtsText::escapesForSapiAndMapsOffsetsBack()
{
    const QString text = u"a<b && c>d"_s;
    QCOMPARE(escapeForSapi(text), u"a&lt;b &amp;&amp; c>d"_s);
    // Where each character of the text lands in the escaped text leads back to it.
    for (int i = 0; i <= text.size(); ++i)
        QCOMPARE(offsetBeforeSapiEscape(text, int(escapeForSapi(text.left(i)).size())), i);
    QCOMPARE(offsetBeforeSapiEscape(text, 2), 2); // inside "&lt;": the character after it
}

void TestTtsText::readsVoiceListWithoutVariantCombinations()
{
    // Each voice line holds name, language and variant, split by tabs. The last line has a blank
    // instead of a hyphen after the code and is no voice. The name with "\xc3\xa9" is UTF-8 and
    // must be decoded as such.
    const QByteArray reply = "249-English (America)\ten-US\tnone\r\n"
                             "249-English (America)+Max\ten-US\tMax\r\n"
                             "249-German\tde\tnone\r\n"
                             "249-Kid\ten\tchild\r\n"
                             "249-Caf\xc3\xa9\tfr-FR\tnone\r\n"
                             "249 OK VOICE LIST SENT\r\n";
    const QList<SpeechdVoice> voices = parseSynthesisVoices(reply, u"espeak-ng"_s);
    QStringList kept;
    for (const SpeechdVoice &voice : voices)
        kept.append(voice.name);
    // "Kid" has a variant but is built from no other voice: a voice of its own.
    QCOMPARE(kept, QStringList({u"English (America)"_s, u"German"_s, u"Kid"_s, u"Café"_s}));
    // A failed QCOMPARE leaves the test, so these indexes are reached only with all four voices
    // present. "Max" was dropped, which puts "Kid" at 2.
    QCOMPARE(voices.at(0).language, u"en-US"_s);
    QCOMPARE(voices.at(0).variant, u"none"_s);
    QCOMPARE(voices.at(2).language, u"en"_s);
    QCOMPARE(voices.at(2).variant, u"child"_s);
    // The module comes from the second argument, as the reply does not name it.
    QCOMPARE(voices.at(3).module, u"espeak-ng"_s);
}

void TestTtsText::voiceVariantsAreToldByTheWholeNameOfAVoiceOfTheModule_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("kept");
    // The plain voice comes after its variant, so filtering has to wait until all names are known.
    QTest::newRow("variant listed before its voice")
        << QByteArray("249-Greek+Max\tel\tMax\r\n249-Greek\tel\tnone\r\n249 OK\r\n") << QStringList{u"Greek"_s};
    // "Old Greek" is not in the list, and "Greek" matches only its end, so the entry stays. The
    // reply also lacks its closing line and is still read.
    QTest::newRow("no voice of that name") << QByteArray("249-Greek\tel\tnone\r\n249-Old Greek+Max\tgrc\tMax\r\n")
                                           << QStringList{u"Greek"_s, u"Old Greek+Max"_s};
    QTest::newRow("name ending in the variant without a plus")
        << QByteArray("249-Greek\tel\tnone\r\n249-GreekMax\tel\tMax\r\n") << QStringList{u"Greek"_s, u"GreekMax"_s};
    // "none" is recognised in any case, and lines may end in a bare line feed.
    QTest::newRow("NONE in capitals") << QByteArray("249-Greek\tel\tNONE\n249-Greek+Max\tel\tMax\n")
                                      << QStringList{u"Greek"_s};
    // A line with two fields is still a voice, and other names can build on it: "Greek+el" is
    // dropped as its variant. A line with an empty name is skipped.
    QTest::newRow("no variant field") << QByteArray("249-Greek\tel\n249-Greek+el\tel\tel\n249-\tel\tnone\n")
                                      << QStringList{u"Greek"_s};
}
void TestTtsText::voiceVariantsAreToldByTheWholeNameOfAVoiceOfTheModule()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, kept);
    QStringList names;
    for (const SpeechdVoice &voice : parseSynthesisVoices(reply, u"espeak-ng"_s))
        names.append(voice.name);
    QCOMPARE(names, kept);
}

// Builds a main() with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestTtsText)
#include "test_tts_text.moc"
