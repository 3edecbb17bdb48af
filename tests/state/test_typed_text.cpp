// What of a scan is typed into another program: printable text only, line breaks and tabs as
// the user chose, and what follows each scan.
#include "utils/typed_text.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

// Every code unit from first to last, but the ones kept out.
QString unitsBetween(char16_t first, char16_t last, std::initializer_list<char16_t> except = {})
{
    QString units;
    // The counter is wider than a code unit: a char16_t could not pass 0xffff, so a range ending
    // there would never finish.
    for (char32_t unit = first; unit <= last; ++unit) {
        if (std::find(except.begin(), except.end(), unit) == except.end())
            units.append(QChar(char16_t(unit)));
    }
    return units;
}

// Takes whole code points, so that those above 0xffff can be listed as one number. fromUcs4 turns
// 0x1fffe, for instance, into a surrogate pair of two code units.
QString codePoints(std::initializer_list<char32_t> points)
{
    QString text;
    for (char32_t point : points)
        text.append(QString::fromUcs4(&point, 1));
    return text;
}

} // namespace

class TestTypedText : public QObject {
    Q_OBJECT
private slots:
    void onlyPrintableTextIsTyped_data()
    {
        QTest::addColumn<QString>("scan");
        QTest::addColumn<bool>("lineBreaksAsEnter");
        QTest::addColumn<QString>("afterScan");
        QTest::addColumn<QString>("typed");
        // Fixes both choices at their neutral values, line breaks as spaces and nothing after the
        // scan, so these rows show the filtering alone.
        const auto row = [](const char *name, const QString &scan, const QString &typed) {
            QTest::newRow(name) << scan << false << u"nothing"_s << typed;
        };

        row("text as it came", u"Grüße, 日本語  and   spaces "_s, u"Grüße, 日本語  and   spaces "_s);
        row("escape sequence", u"a\x1b[2Jb"_s, u"a[2Jb"_s);
        // The literal is split because a hex escape takes in all hex digits that follow it:
        // "\x7fc" would be one character, not DEL and a c.
        row("backspace and DEL",
            u"ab\x08\x7f"
            u"c"_s,
            u"abc"_s);
        row("NUL does not cut", u"ab\0cd"_s, u"abcd"_s);
        // Tab, LF and CR are kept out because they are typed as spaces rather than dropped, which
        // the rows further down check.
        row("every other C0 control", u"x"_s + unitsBetween(0x00, 0x1f, {u'\t', u'\n', u'\r'}) + u"y"_s, u"xy"_s);
        row("C1 controls but NEL", u"x"_s + unitsBetween(0x80, 0x9f, {0x85}) + u"y"_s, u"xy"_s);
        row("bidi embeddings, overrides and isolates",
            u"a"_s + unitsBetween(0x202a, 0x202e) + u"b"_s + unitsBetween(0x2066, 0x2069) + u"c"_s, u"abc"_s);
        // U+2029 lies just below the embeddings but is a line break, so it becomes a space. The
        // other three border the dropped ranges and have to pass unchanged.
        row("next to the bidi controls", u"a\u2029\u202f\u2065\u206a"_s, u"a \u202f\u2065\u206a"_s);
        row("noncharacters",
            u"a"_s + unitsBetween(0xfdd0, 0xfdef) + codePoints({0xfffe, 0xffff, 0x1fffe, 0x2ffff, 0xeffff, 0x10ffff})
                + u"b"_s,
            u"ab"_s);
        row("next to the noncharacters", u"\ufdcf\ufdf0\ufffd"_s + codePoints({0x1fffd}),
            u"\ufdcf\ufdf0\ufffd"_s + codePoints({0x1fffd}));
        row("private use", u"a\ue000\uf8ff"_s + codePoints({0xf0000, 0xffffd, 0x100000, 0x10fffd}) + u"b"_s, u"ab"_s);
        row("next to private use", u"\uf900"_s + codePoints({0xefffd}), u"\uf900"_s + codePoints({0xefffd}));
        row("emoji", u"ok 😀👍🏽"_s, u"ok 😀👍🏽"_s);
        // Covers a high half before a letter, a low half alone, the two halves in the wrong order,
        // and a high half at the very end of the text.
        row("lone surrogates",
            u"a\xd83d"
            u"b\xde00"
            u"c\xde00\xd83d"
            u"d\xd83d"_s,
            u"abcd"_s);

        row("LF", u"a\nb"_s, u"a b"_s);
        row("CR", u"a\rb"_s, u"a b"_s);
        row("CRLF as one", u"a\r\nb"_s, u"a b"_s);
        // Just CR followed by LF counts as one break. In this order each makes its own space.
        row("LF CR as two", u"a\n\rb"_s, u"a  b"_s);
        row("NEL, U+2028, U+2029", u"a\u0085b\u2028c\u2029d"_s, u"a b c d"_s);
        row("tab", u"a\tb"_s, u"a b"_s);
        row("nothing but a line break", u"\r\n"_s, u" "_s);
        // The choice concerns line breaks alone: the tab before the h is still typed as a space.
        QTest::newRow("line breaks as Enter")
            << u"a\r\nb\rc\nd\u0085e\u2028f\u2029g\th"_s << true << u"nothing"_s << u"a\nb\nc\nd\ne\nf\ng h"_s;

        QTest::newRow("then a space") << u"scan"_s << false << u"space"_s << u"scan "_s;
        QTest::newRow("then Enter") << u"scan"_s << false << u"enter"_s << u"scan\n"_s;
        QTest::newRow("then Tab") << u"scan"_s << false << u"tab"_s << u"scan\t"_s;
        QTest::newRow("then nothing") << u"scan"_s << true << u"nothing"_s << u"scan"_s;
        QTest::newRow("no choice stored") << u"scan"_s << false << QString() << u"scan"_s;
        // The stored values are matched exactly, case included, and anything else counts as
        // "nothing".
        QTest::newRow("an unknown choice") << u"scan"_s << false << u"Enter"_s << u"scan"_s;
        QTest::newRow("after a scan that ends in a line break") << u"scan\n"_s << true << u"enter"_s << u"scan\n\n"_s;
        // What follows a scan depends on what is left of it: here the filter removes all three
        // characters, so no Enter is typed either.
        QTest::newRow("nothing left, nothing follows") << u"\x1b\x7f\u202e"_s << false << u"enter"_s << QString();
    }
    void onlyPrintableTextIsTyped()
    {
        QFETCH(QString, scan);
        QFETCH(bool, lineBreaksAsEnter);
        QFETCH(QString, afterScan);
        QFETCH(QString, typed);
        QCOMPARE(typedText(scan, lineBreaksAsEnter, afterScan), typed);
    }
};

QTEST_APPLESS_MAIN(TestTypedText)
#include "test_typed_text.moc"
