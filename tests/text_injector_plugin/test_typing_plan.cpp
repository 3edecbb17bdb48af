#include "typing_plan.h"
#include "x11_session.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace scrivio;
using Support = platform::TextInjector::Support;
using Characters = std::vector<char32_t>;

Q_DECLARE_METATYPE(Characters)
Q_DECLARE_METATYPE(Support)
Q_DECLARE_METATYPE(scrivio::KeyLevels)

namespace {

// The keymap of a US keyboard, as far as these tests go: printable ASCII, Tab and Return.
bool usKeymap(char32_t character)
{
    return (character >= 0x20 && character < 0x7F) || character == U'\t' || character == U'\r';
}

QStringList texts(const std::vector<TypingBatch> &batches)
{
    QStringList all;
    for (const TypingBatch &batch : batches)
        all.append(QString::fromStdString(batch.utf8));
    return all;
}

} // namespace

class TestTypingPlan : public QObject {
    Q_OBJECT
private slots:
    void lineBreaksBecomeReturnAndTheRestStaysAsItIs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::newRow("LF") << u"one\ntwo\n"_s << u"one\rtwo\r"_s;
        QTest::newRow("CR LF is one Return") << u"one\r\ntwo"_s << u"one\rtwo"_s;
        QTest::newRow("CR, then an empty line") << u"one\r\rtwo"_s << u"one\r\rtwo"_s;
        QTest::newRow("Unicode line and paragraph separators") << u"a\u2028b\u2029c"_s << u"a\rb\rc"_s;
        QTest::newRow("tab, accents, emoji") << u"\tGrüße 😀"_s << u"\tGrüße 😀"_s;
        // As keys they would be commands; a NUL would also end the C string libxdo reads.
        QTest::newRow("NUL and other control characters are left out") << u"a\0b\033c\177d\be\tf"_s << u"abcde\tf"_s;
    }
    void lineBreaksBecomeReturnAndTheRestStaysAsItIs()
    {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QCOMPARE(texts(planTyping(text, usKeymap, 10).batches), QStringList{typed});
    }

    void onlyCharactersMissingFromTheKeymapAreBoundOnceEach()
    {
        const auto batches = planTyping(u"Ça, ça, 日本 😀\n\u0007"_s, usKeymap, 10).batches;
        QCOMPARE(batches.size(), size_t(1));
        // Control characters have no key; libxdo skips them.
        QCOMPARE(batches.front().toBind, (Characters{U'Ç', U'ç', U'日', U'本', U'😀'}));
    }

    void aTextIsCutWhereItsCharactersNoLongerFitTheSpareKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("spareKeys");
        QTest::addColumn<QStringList>("batches");
        QTest::addColumn<QList<Characters>>("bound");
        QTest::newRow("two to a key") << u"aä bö cü dé ñ"_s << 2 << QStringList{u"aä bö cü dé "_s, u"ñ"_s}
                                      << QList<Characters>{{U'ä', U'ö', U'ü', U'é'}, {U'ñ'}};
        // A capital of Latin-1 takes the shifted place of a key of its own.
        QTest::newRow("Latin-1 capitals need a key each")
            << u"ÄÖÜ"_s << 2 << QStringList{u"ÄÖ"_s, u"Ü"_s} << QList<Characters>{{U'Ä', U'Ö'}, {U'Ü'}};
        QTest::newRow("a character again in a later batch is bound again")
            << u"日本日語"_s << 1 << QStringList{u"日本日"_s, u"語"_s} << QList<Characters>{{U'日', U'本'}, {U'語'}};
        QTest::newRow("no spare keys: what the keymap lacks is left out")
            << u"a日b本"_s << 0 << QStringList{u"ab"_s} << QList<Characters>{{}};
    }
    void aTextIsCutWhereItsCharactersNoLongerFitTheSpareKeys()
    {
        QFETCH(QString, text);
        QFETCH(int, spareKeys);
        QFETCH(QStringList, batches);
        QFETCH(QList<Characters>, bound);
        const TypingPlan plan = planTyping(text, usKeymap, size_t(spareKeys));
        QCOMPARE(texts(plan.batches), batches);
        QList<Characters> planBound;
        for (const TypingBatch &batch : plan.batches)
            planBound.append(batch.toBind);
        QCOMPARE(planBound, bound);
        QCOMPARE(plan.complete, spareKeys > 0);
    }

    void chunksEndBetweenCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("characters");
        QTest::addColumn<QStringList>("chunks");
        QTest::newRow("ASCII") << u"abcde"_s << 2 << QStringList{u"ab"_s, u"cd"_s, u"e"_s};
        QTest::newRow("characters of two, three and four bytes")
            << u"äö日😀x"_s << 2 << QStringList{u"äö"_s, u"日😀"_s, u"x"_s};
        QTest::newRow("a whole number of chunks") << u"\rab\r"_s << 2 << QStringList{u"\ra"_s, u"b\r"_s};
        QTest::newRow("empty") << QString() << 2 << QStringList{};
    }
    void chunksEndBetweenCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, characters);
        QFETCH(QStringList, chunks);
        QStringList cut;
        for (const std::string &chunk : typingChunks(text.toStdString(), size_t(characters)))
            cut.append(QString::fromStdString(chunk));
        QCOMPARE(cut, chunks);
    }

    void latin1CapitalsAreAlwaysTheShiftedCharacterOfTheirKey_data()
    {
        QTest::addColumn<Characters>("characters");
        QTest::addColumn<QList<KeyLevels>>("keys");
        QTest::newRow("pairs") << Characters{U'ä', U'ö', U'日'} << QList<KeyLevels>{{U'ä', U'ö'}, {U'日', U'日'}};
        QTest::newRow("a capital shifted over another character")
            << Characters{U'ä', U'Ä'} << QList<KeyLevels>{{U'ä', U'Ä'}};
        QTest::newRow("capitals alone") << Characters{U'Ä', U'Ö'} << QList<KeyLevels>{{U'Ä', U'Ä'}, {U'Ö', U'Ö'}};
        // Shift gives the second character whatever its case: only libxdo's own rule matters.
        QTest::newRow("capitals beyond Latin-1 are ordinary")
            << Characters{U'Ş', U'Ω'} << QList<KeyLevels>{{U'Ş', U'Ω'}};
    }
    void latin1CapitalsAreAlwaysTheShiftedCharacterOfTheirKey()
    {
        QFETCH(Characters, characters);
        QFETCH(QList<KeyLevels>, keys);
        const auto levels = keyLevels(characters);
        QCOMPARE(QList<KeyLevels>(levels.begin(), levels.end()), keys);
    }

    void theSessionDecidesWhetherTypingCanWork_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("qtPlatform");
        QTest::addColumn<Support>("support");
        QTest::newRow("X11") << QStringList{u"DISPLAY=:0"_s, u"XDG_SESSION_TYPE=x11"_s} << u"xcb"_s
                             << Support::Supported;
        QTest::newRow("X11 without a session type")
            << QStringList{u"DISPLAY=:0"_s} << u"offscreen"_s << Support::Supported;
        QTest::newRow("Wayland") << QStringList{u"DISPLAY=:0"_s, u"WAYLAND_DISPLAY=wayland-0"_s,
                                                u"XDG_SESSION_TYPE=wayland"_s}
                                 << u"wayland"_s << Support::WaylandSession;
        QTest::newRow("XWayland") << QStringList{u"DISPLAY=:0"_s, u"WAYLAND_DISPLAY=wayland-0"_s} << u"xcb"_s
                                  << Support::WaylandSession;
        QTest::newRow("Wayland session type alone")
            << QStringList{u"DISPLAY=:0"_s, u"XDG_SESSION_TYPE=Wayland"_s} << u"xcb"_s << Support::WaylandSession;
        QTest::newRow("no display") << QStringList{u"XDG_SESSION_TYPE=tty"_s} << u"offscreen"_s << Support::NoDisplay;
        QTest::newRow("empty DISPLAY") << QStringList{u"DISPLAY="_s} << u"xcb"_s << Support::NoDisplay;
    }
    void theSessionDecidesWhetherTypingCanWork()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, qtPlatform);
        QFETCH(Support, support);
        QProcessEnvironment session;
        for (const QString &variable : environment)
            session.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        QCOMPARE(x11SessionSupport(session, qtPlatform), support);
    }
};

QTEST_GUILESS_MAIN(TestTypingPlan)
#include "test_typing_plan.moc"
