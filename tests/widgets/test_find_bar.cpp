// The find bar over a text area: what it finds and selects as the user reads the text (across
// soft joins, never across line breaks), Next and Previous round the ends, the count and "Not
// found" as shown and told, and the focus and keys of a bar that a screen reader user works.
#include "l10n/s.h"
#include "state/scanned_text_document.h"
#include "widgets/find_bar.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

// Fills document with text in which '|' is a soft join and '\n' a line break.
void fill(QTextDocument *document, const QString &text)
{
    // A cleared document still holds one empty block. The first piece goes into it, which is why
    // the loops below insert a block only from their second round on.
    document->clear();
    QTextCursor cursor(document);
    QTextBlockFormat softJoin;
    // The property sits on the block after the join, not on the one before it: "ab|c|de" gives the
    // blocks "ab", "c" and "de", with the property on the last two.
    softJoin.setProperty(scanned_text::kSoftJoinProperty, true);
    const QStringList lines = text.split(u'\n');
    for (qsizetype line = 0; line < lines.size(); ++line) {
        // The format is passed because insertBlock() without one takes over the format of the
        // block the cursor is in: the "w" of "xy|z\nw" would then be soft-joined as well.
        if (line > 0)
            cursor.insertBlock(QTextBlockFormat());
        const QStringList pieces = lines.at(line).split(u'|');
        for (qsizetype piece = 0; piece < pieces.size(); ++piece) {
            if (piece > 0)
                cursor.insertBlock(softJoin);
            cursor.insertText(pieces.at(piece));
        }
    }
}

// The matches of needle in text as the user reads it, one after another as Next goes.
int countIn(const QString &text, const QString &needle, Qt::CaseSensitivity cs)
{
    int count = 0;
    // The search goes on from the end of a match, so matches do not overlap: "aa" in "aaaaa" is
    // found at 0 and 2, and there is none from 4 on, which makes two. needle must not be empty, or
    // the position would stay where it is and the loop would not end.
    for (qsizetype at = text.indexOf(needle, 0, cs); at >= 0; at = text.indexOf(needle, at + needle.size(), cs))
        ++count;
    return count;
}

// A text area with a find bar above it, in a window with a shortcut on Escape, as a screen's
// back button has.
struct FindWindow {
    // The layout belongs to window, so adding the bar and the area to it makes them children of
    // window, which deletes them. QApplication::focusWidget() knows a focus only in an active
    // window, so the tests wait for activation before they open the bar.
    explicit FindWindow(const QString &text)
    {
        auto *layout = new QVBoxLayout(&window);
        area = new QPlainTextEdit;
        fill(area->document(), text);
        bar = new FindBar(area, &window);
        layout->addWidget(bar);
        layout->addWidget(area);
        // A QShortcut works for its whole window by default, so Escape pressed inside the bar sets
        // it off too, unless the bar takes the key first.
        escapeShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
        window.resize(600, 400);
        window.show();
        area->setFocus();
    }

    QLineEdit *field() const { return bar->findChild<QLineEdit *>(u"findField"_s); }
    QPushButton *button(const QString &name) const { return bar->findChild<QPushButton *>(name); }
    QCheckBox *matchCase() const { return bar->findChild<QCheckBox *>(u"findMatchCase"_s); }

    // textOffset counts in the text as read, where a soft join takes no room, while the document
    // has a position for it: in "xy|z xy|z", offset 4 is the second x, which is at document
    // position 5.
    void setCaret(int textOffset) const
    {
        QTextCursor cursor(area->document());
        cursor.setPosition(scanned_text::documentPosition(area->document(), textOffset));
        area->setTextCursor(cursor);
    }
    // from becomes the anchor and to the caret. Equal values leave no selection, as one row of
    // openTakesASelectionOfOneLine needs.
    void select(int from, int to) const
    {
        QTextCursor cursor(area->document());
        cursor.setPosition(scanned_text::documentPosition(area->document(), from));
        cursor.setPosition(scanned_text::documentPosition(area->document(), to), QTextCursor::KeepAnchor);
        area->setTextCursor(cursor);
    }
    // The area's selection as the user reads it, and where it starts in that text (-1: none).
    QString selected() const
    {
        const QTextCursor cursor = area->textCursor();
        return scanned_text::text(area->document(), cursor.selectionStart(), cursor.selectionEnd());
    }
    int selectedAt() const
    {
        const QTextCursor cursor = area->textCursor();
        return cursor.hasSelection() ? scanned_text::textOffset(area->document(), cursor.selectionStart()) : -1;
    }

    QWidget window;
    QPlainTextEdit *area;
    FindBar *bar;
    QShortcut *escapeShortcut;
};

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with _data has put in its
// table. The windows are built anew for each run, so only the loaded language carries over from
// one to the next. The results are read from the area's selection, the bar's status and its
// announce signal.
class TestFindBar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { S::load(u"en"_s); }

    void typingFindsAndSelects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("at"); // where the match starts in the text as read; -1: not found
        QTest::addColumn<QString>("found");
        // The caret at 5 is already past the start of the first "one", so the match is the one at
        // 8.
        QTest::newRow("from the caret on") << u"one two one two"_s << 5 << false << u"one"_s << 8 << u"one"_s;
        QTest::newRow("a match at the caret") << u"one two one two"_s << 8 << false << u"one"_s << 8 << u"one"_s;
        QTest::newRow("round from the end") << u"one two one two"_s << 13 << false << u"one"_s << 0 << u"one"_s;
        // "t" selects the letter at 0. "ti" is then looked for from 0 again, passes "tan" and
        // "ten" and lands at 8.
        QTest::newRow("each key from the same start") << u"tan ten tin"_s << 0 << false << u"ti"_s << 8 << u"ti"_s;
        QTest::newRow("any case by default") << u"Apple apple"_s << 0 << false << u"APPLE"_s << 0 << u"Apple"_s;
        QTest::newRow("match case") << u"Apple apple"_s << 0 << true << u"apple"_s << 6 << u"apple"_s;
        QTest::newRow("match case, none") << u"Apple APPLE"_s << 0 << true << u"apple"_s << -1 << QString();
        // The user reads "the longest word". The match starts in one block and ends in the next,
        // and its text has to come out without the join.
        QTest::newRow("across a soft join")
            << u"the long|est word"_s << 0 << false << u"longest"_s << 4 << u"longest"_s;
        QTest::newRow("across two soft joins") << u"ab|c|de"_s << 0 << false << u"bcd"_s << 1 << u"bcd"_s;
        QTest::newRow("ending at a soft join") << u"x abc|def abc"_s << 0 << false << u"abc"_s << 2 << u"abc"_s;
        QTest::newRow("never across a line break")
            << u"the long\nest word"_s << 0 << false << u"longest"_s << -1 << QString();
        QTest::newRow("a no-break space as a space") << u"a\u00a0b a b"_s << 1 << false << u"a b"_s << 4 << u"a b"_s;
        QTest::newRow("in the last paragraph") << u"x\ny\nzebra"_s << 0 << false << u"zeb"_s << 4 << u"zeb"_s;
        QTest::newRow("nothing like it") << u"one two"_s << 0 << false << u"three"_s << -1 << QString();
    }
    void typingFindsAndSelects()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(bool, matchCase);
        QFETCH(QString, typed);
        QFETCH(int, at);
        QFETCH(QString, found);
        FindWindow find(text);
        QVERIFY(QTest::qWaitForWindowActive(&find.window));
        find.setCaret(caret);
        // The order counts: the search starts from the caret, so the caret is set before the bar
        // opens, and match case is settled before the first key searches.
        find.bar->open();
        find.matchCase()->setChecked(matchCase);
        QTest::keyClicks(find.field(), typed);
        QCOMPARE(find.selectedAt(), at);
        QCOMPARE(find.selected(), found);
        // The selection moves in the area while the focus stays in the field, or the user's next
        // key would go into the text.
        QCOMPARE(QApplication::focusWidget(), find.field());
        if (at < 0) {
            // The caret back where the search started, the area scrolled nowhere else.
            QCOMPARE(scanned_text::textOffset(find.area->document(), find.area->textCursor().position()), caret);
            QCOMPARE(find.bar->status(), S::current().text_find_not_found());
        }
    }

    void nextAndPreviousGoRound_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("keys"); // n: Enter, p: Shift+Enter, N: F3, P: Shift+F3, >: Next, <: Previous
        // One entry for each character of keys: where the match must start after that key. Typing
        // the needle has already selected the first match, so the first key moves on from there.
        QTest::addColumn<QList<int>>("starts");
        QTest::newRow("Enter on and round") << u"a1 a2 a3"_s << u"a"_s << u"nnnn"_s << QList<int>{3, 6, 0, 3};
        QTest::newRow("Shift+Enter back and round") << u"a1 a2 a3"_s << u"a"_s << u"ppp"_s << QList<int>{6, 3, 0};
        QTest::newRow("F3 and Shift+F3") << u"a1 a2 a3"_s << u"a"_s << u"NNPP"_s << QList<int>{3, 6, 3, 0};
        // Next goes from 0 to 3, Previous back to 0, and Previous again round the start to the
        // last match at 6.
        QTest::newRow("the buttons") << u"a1 a2 a3"_s << u"a"_s << u"><<"_s << QList<int>{3, 0, 6};
        QTest::newRow("one match: itself") << u"only one"_s << u"one"_s << u"np"_s << QList<int>{5, 5};
        // Next goes on from the end of a match, so it visits 0 and 2 and not the overlapping 1.
        // From 0, Previous goes round to 2 as well.
        QTest::newRow("matches running into each other") << u"aaaa"_s << u"aa"_s << u"nnp"_s << QList<int>{2, 0, 2};
        QTest::newRow("across soft joins") << u"xy|z xy|z x|yz"_s << u"xyz"_s << u"nnnp"_s << QList<int>{4, 8, 0, 8};
        QTest::newRow("back across a soft join") << u"ab|cd abcd"_s << u"bc"_s << u"pp"_s << QList<int>{6, 1};
    }
    void nextAndPreviousGoRound()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(QString, keys);
        QFETCH(QList<int>, starts);
        FindWindow find(text);
        QVERIFY(QTest::qWaitForWindowActive(&find.window));
        find.setCaret(0);
        find.bar->open();
        QTest::keyClicks(find.field(), needle);
        // The window has its text by now, so the joins can be taken out of this copy. What is left
        // is the text as read, in which indexOf gives the same kind of offset as selectedAt().
        QCOMPARE(find.selectedAt(), text.remove(u'|').indexOf(needle));
        for (qsizetype step = 0; step < keys.size(); ++step) {
            switch (keys.at(step).unicode()) {
            case 'n':
                QTest::keyClick(find.field(), Qt::Key_Return);
                break;
            case 'p':
                QTest::keyClick(find.field(), Qt::Key_Return, Qt::ShiftModifier);
                break;
            case 'N':
                QTest::keyClick(find.field(), Qt::Key_F3);
                break;
            case 'P':
                QTest::keyClick(find.field(), Qt::Key_F3, Qt::ShiftModifier);
                break;
            case '>':
                find.button(u"findNext"_s)->click();
                break;
            case '<':
                find.button(u"findPrevious"_s)->click();
                break;
            }
            QCOMPARE(find.selectedAt(), starts.at(step));
            QCOMPARE(find.selected().compare(needle, Qt::CaseInsensitive), 0);
        }
    }

    void theStatusCountsAndIsTold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<int>("caret");
        // The place of the selected match among all matches in the text, counted from 1, wherever
        // the search started.
        QTest::addColumn<int>("current");
        QTest::newRow("the first") << u"an apple, an ant, an axe"_s << u"an "_s << false << 0 << 1;
        // "an " stands at 0, 10 and 18; the start of "ant," does not match, as no space follows.
        // From 5 the next one is at 10: the second of three.
        QTest::newRow("from the caret") << u"an apple, an ant, an axe"_s << u"an "_s << false << 5 << 2;
        QTest::newRow("any case") << u"Ant ant ANT"_s << u"ant"_s << false << 1 << 2;
        QTest::newRow("match case") << u"Ant ant ANT ant"_s << u"ant"_s << true << 0 << 1;
        // The text reads "xyz xyz xyz xyz". From 5 the next match is at 8, the third of four.
        QTest::newRow("across soft joins") << u"xy|z xy|z x|yz xyz"_s << u"xyz"_s << false << 5 << 3;
        QTest::newRow("running into each other") << u"aaaaa"_s << u"aa"_s << false << 0 << 1;
    }
    void theStatusCountsAndIsTold()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(bool, matchCase);
        QFETCH(int, caret);
        QFETCH(int, current);
        FindWindow find(text);
        // Listening starts before the first key, so that no announcement is missed.
        QSignalSpy told(find.bar, &FindBar::announce);
        QVERIFY(QTest::qWaitForWindowActive(&find.window));
        find.setCaret(caret);
        find.bar->open();
        find.matchCase()->setChecked(matchCase);
        QTest::keyClicks(find.field(), needle);
        const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const int total = countIn(scanned_text::text(find.area->document()), needle, cs);
        const QString status = S::current().text_find_count(current, total);
        // The count may come in from the event loop some time after the key, so the status is
        // waited for and not read once.
        QTRY_COMPARE(find.bar->status(), status);
        QCOMPARE(told.last().at(0).toString(), status);
        // Next tells the new place, and again when it comes round to the same.
        QTest::keyClick(find.field(), Qt::Key_Return);
        // After the last match the number goes back to 1: from 2 of 3 it is 3, and from 3 of 3 it
        // would be 1.
        const QString afterNext = S::current().text_find_count(current % total + 1, total);
        QTRY_COMPARE(find.bar->status(), afterNext);
        QTRY_COMPARE(told.last().at(0).toString(), afterNext);
    }

    void notFoundIsShownToldAndMarked()
    {
        FindWindow find(u"an apple a day"_s);
        QSignalSpy told(find.bar, &FindBar::announce);
        QVERIFY(QTest::qWaitForWindowActive(&find.window));
        find.bar->open();
        const QString notFound = S::current().text_find_not_found();
        // "a" is found by the first key and "ax" is nowhere. The single announcement checked below
        // is the one for "ax": finding "a" has told nothing by then.
        QTest::keyClicks(find.field(), u"ax"_s);
        QCOMPARE(find.bar->status(), notFound);
        QCOMPARE(find.bar->findChild<QLabel *>(u"findStatus"_s)->text(), notFound);
        // The interface belongs to Qt and reads the field's state when it is asked, so the same
        // pointer serves again below, once the mark should be gone.
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(find.field());
        QCOMPARE(field->text(QAccessible::Description), notFound);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.last().at(0).toString(), notFound);
        // Typing on says nothing new: told once; Enter asks again, and is told again.
        QTest::keyClicks(find.field(), u"eee"_s);
        QCOMPARE(find.bar->status(), notFound);
        QCOMPARE(told.size(), 1);
        QTest::keyClick(find.field(), Qt::Key_Return);
        QCOMPARE(told.size(), 2);
        // Back to a text that is there: found, counted, and the field no longer marked.
        for (int key = 0; key < 4; ++key)
            QTest::keyClick(find.field(), Qt::Key_Backspace);
        // "axeee" less four characters is "a", which stands at 0, 3, 9 and 12: hence 1 of 4 below.
        QCOMPARE(find.selected(), u"a"_s);
        QTRY_COMPARE(find.bar->status(), S::current().text_find_count(1, 4));
        QVERIFY(!field->text(QAccessible::Description).contains(notFound));
        QCOMPARE(told.last().at(0).toString(), S::current().text_find_count(1, 4));
        // What was not found is looked for again once the text has it.
        find.field()->clear();
        QTest::keyClicks(find.field(), u"pe"_s);
        QCOMPARE(find.bar->status(), notFound);
        QTextCursor end(find.area->document());
        end.movePosition(QTextCursor::End);
        // A text without "pe" cannot have "pear" either, so a bar may remember that "pe" is
        // missing and skip longer needles. This insertion makes that memory wrong, and it has to
        // go when the text changes, though nothing was typed in the field.
        end.insertText(u", a pear"_s);
        QTest::keyClicks(find.field(), u"ar"_s);
        QCOMPARE(find.selected(), u"pear"_s);
    }

    void theCountFollowsTheTextAndTheLastKey()
    {
        // Long enough to be counted in several slices.
        QString text;
        for (int line = 0; line < 20000; ++line)
            text += u"a line of text with a word or two|"_s;
        FindWindow find(text + u"the end"_s);
        QVERIFY(QTest::qWaitForWindowActive(&find.window));
        find.bar->open();
        QTest::keyClicks(find.field(), u"w"_s);
        QCoreApplication::processEvents(); // a slice of the count for "w"
        // The needle changes while the count for "w" may still be under way. A line has "w" three
        // times and "wor" once, so anything left over from the first count would show in the
        // total.
        QTest::keyClicks(find.field(), u"or"_s);
        QTRY_COMPARE(find.bar->status(), S::current().text_find_count(1, 20000));
        // A scan with one more: counted anew, the match shown staying the current one.
        QTextCursor end(find.area->document());
        end.movePosition(QTextCursor::End);
        end.insertText(u" a word more"_s);
        QTRY_COMPARE(find.bar->status(), S::current().text_find_count(1, 20001));
    }

    void escapeAndCloseGiveTheAreaTheMatch_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::addColumn<QString>("focusedName"); // where in the bar the focus is
        QTest::newRow("Escape in the field") << true << u"findField"_s;
        QTest::newRow("Escape on a button") << true << u"findNext"_s;
        QTest::newRow("Escape on match case") << true << u"findMatchCase"_s;
        QTest::newRow("the Close button") << false << u"findClose"_s;
    }
    void escapeAndCloseGiveTheAreaTheMatch()
    {
        QFETCH(bool, byEscape);
        QFETCH(QString, focusedName);
        FindWindow find(u"one two three two"_s);
        QSignalSpy shortcut(find.escapeShortcut, &QShortcut::activated);
        QVERIFY(QTest::qWaitForWindowActive(&find.window));
        find.bar->open();
        QTest::keyClicks(find.field(), u"two"_s);
        // Return moves from the "two" at 4 to the one at 14, so the checks after closing can tell
        // the current match from the first one.
        QTest::keyClick(find.field(), Qt::Key_Return);
        QCOMPARE(find.selectedAt(), 14);
        auto *focused = find.bar->findChild<QWidget *>(focusedName);
        // The key goes to the control in focus, so the bar has to act on an Escape that one of its
        // children receives.
        focused->setFocus(Qt::TabFocusReason);
        if (byEscape)
            QTest::keyClick(focused, Qt::Key_Escape);
        else
            find.button(u"findClose"_s)->click();
        QVERIFY(!find.bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), find.area);
        QCOMPARE(find.selectedAt(), 14);
        QCOMPARE(find.selected(), u"two"_s);
        QCOMPARE(shortcut.size(), 0); // the screen's Escape stays for when the bar is closed
    }

    void openTakesASelectionOfOneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("field");
        QTest::newRow("a word") << u"one two one two"_s << 4 << 7 << u"two"_s;
        QTest::newRow("across a soft join") << u"one tw|o one two"_s << 4 << 7 << u"two"_s;
        // Offsets 0 to 5 take in the line break at 3, so the field keeps the text it had.
        QTest::newRow("two lines: not taken") << u"one\ntwo"_s << 0 << 5 << u"last"_s;
        QTest::newRow("no selection: the last text") << u"one two"_s << 2 << 2 << u"last"_s;
    }
    void openTakesASelectionOfOneLine()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, field);
        FindWindow find(text);
        QVERIFY(QTest::qWaitForWindowActive(&find.window));
        // Stands for the text of an earlier search. It is set before the selection is made, so
        // that only open() can replace it.
        find.field()->setText(u"last"_s);
        find.select(from, to);
        find.bar->open();
        QVERIFY(find.bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), find.field());
        QCOMPARE(find.field()->text(), field);
        QCOMPARE(find.field()->selectedText(), field); // typing replaces it
        if (field != u"last"_s) {
            // The selection is the match, counted at once.
            QCOMPARE(find.selectedAt(), from);
            QTRY_COMPARE(find.bar->status(), S::current().text_find_count(1, 2));
        }
    }

    void everyControlNamedInTheOrderTabGoes()
    {
        FindWindow find(u"text"_s);
        QVERIFY(QTest::qWaitForWindowActive(&find.window));
        find.bar->open();
        QVERIFY(!qobject_cast<QFrame *>(find.bar));
        const QStringList order{u"findField"_s, u"findPrevious"_s, u"findNext"_s, u"findMatchCase"_s, u"findClose"_s};
        // A function and not a list, because the texts have to be read anew after each S::load().
        // Their order is that of the object names above.
        auto names = [] {
            const S &texts = S::current();
            return QStringList{texts.text_find(), texts.text_find_previous(), texts.text_find_next(),
                               texts.text_find_match_case(), texts.text_find_close()};
        };
        for (const QString &locale : {u"en"_s, u"de"_s}) {
            S::load(locale);
            QEvent change(QEvent::LanguageChange);
            // sendEvent() returns after the bar has handled the change, so the new names can be
            // checked at once.
            QCoreApplication::sendEvent(find.bar, &change);
            for (qsizetype index = 0; index < order.size(); ++index) {
                // The walk starts in the field, where open() puts the focus, and goes on by Tab
                // alone, so a control out of place fails at its index.
                QWidget *control = QApplication::focusWidget();
                QCOMPARE(control->objectName(), order.at(index));
                QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
                QCOMPARE(accessible->text(QAccessible::Name), names().at(index));
                QTest::keyClick(control, Qt::Key_Tab);
            }
            // The last Tab has left the bar, and the walk in the next language starts from the
            // field again.
            find.field()->setFocus(Qt::TabFocusReason);
        }
        // German is still loaded here, so this shows that the placeholder follows the language
        // too.
        QCOMPARE(find.field()->placeholderText(), S::current().text_find());
        // The language is shared by the whole process, so English is put back for whatever runs
        // after.
        S::load(u"en"_s);
    }
};

QTEST_MAIN(TestFindBar)
#include "test_find_bar.moc"
