/*
 * Checks that a scrolling list of rows works as a single stop for the keyboard: keys and typed
 * letters move the focus inside it, and Tab goes in and out of it as a whole. Each test builds a
 * ListWindow, waits until it is active, puts the focus somewhere, sends keys and compares the
 * focused widget with the row expected. The typing tests also depend on the application's keyboard
 * input interval, which is shortened before the first test and put back after the last.
 */
#include "widgets/row_list.h"
#include "widgets/tap_row.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

// The order matters, as the tests count on it: the names with D are rows 0 to 2 and those with E
// rows 3 to 5, so a letter has a next row, a last one and a way round.
const QStringList kNames{u"Dansk"_s,    u"Deutsch"_s,  u"Dutch"_s,    u"English"_s, u"Español"_s,
                         u"Estonian"_s, u"Français"_s, u"Italiano"_s, u"日本语"_s,  u"Polski"_s};
constexpr int kRowHeight = 30;
// Also the step of Page Up and Page Down that the tests expect. Four rows of 30 pixels make an
// area 120 high, while the ten rows need 300, so the list has to scroll.
constexpr int kRowsInView = 4;
// Short, so that a test can wait it out; typing within a test is far quicker.
constexpr int kTypingInterval = 200;

// A button, the list of kNames in an area that shows kRowsInView of them, and a button.
struct ListWindow {
    // The default of -1 equals no index, so no row is selected.
    explicit ListWindow(qsizetype selected = -1)
    {
        auto *layout = new QVBoxLayout(&window);
        before = new QPushButton(u"before"_s);
        after = new QPushButton(u"after"_s);
        list = new RowList;
        for (qsizetype index = 0; index < kNames.size(); ++index) {
            auto *row = new TapRow;
            // The rows are given no other text, so typed letters can only be matched with this
            // name.
            row->setAccessibleName(kNames.at(index));
            row->setFixedHeight(kRowHeight);
            row->setSelected(index == selected);
            list->addRow(row);
        }
        auto *area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        // The area itself must not take the focus, or Tab would stop on it between the button and
        // the rows. Without a frame and scroll bars its height is exactly that of kRowsInView
        // rows.
        area->setFocusPolicy(Qt::NoFocus);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidgetResizable(true);
        area->setWidget(list);
        area->setFixedHeight(kRowsInView * kRowHeight);
        // The widgets join the window in this order, and Tab is expected to go through them in the
        // same order.
        layout->addWidget(before);
        layout->addWidget(area);
        layout->addWidget(after);
        window.show();
    }

    TapRow *row(qsizetype index) const { return list->rows().at(index); }
    // name has to be one of kNames: for another one indexOf gives -1, which is out of range for
    // at().
    TapRow *row(const QString &name) const { return row(kNames.indexOf(name)); }

    QWidget window;
    QPushButton *before;
    QPushButton *after;
    RowList *list;
};

// Types text into the focused control, a key for each character; a '|' waits until the list
// forgets what was typed.
void type(const QString &text)
{
    for (const QChar character : text) {
        if (character == u'|') {
            // One and a half intervals, 300 ms, so that the list's own wait is surely over.
            QTest::qWait(kTypingInterval * 3 / 2);
            continue;
        }
        // Qt's key codes for A to Z are the capital letters' ASCII codes, so 'd' becomes
        // Qt::Key_D. Other characters have no key here and are carried by the event's text alone.
        const Qt::Key key = character.isLetter() && character.unicode() < 0x80 ? Qt::Key(character.toUpper().unicode())
                                                                               : Qt::Key_unknown;
        // The focus is looked up again for each character, because the one before may have moved
        // it to another row.
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), key, QString(character), Qt::NoModifier);
    }
}

} // namespace

class TestRowList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Read before it is overwritten, so that cleanupTestCase can put the old value back for
        // the application.
        m_typingInterval = QApplication::keyboardInputInterval();
        QApplication::setKeyboardInputInterval(kTypingInterval);
    }
    void cleanupTestCase() { QApplication::setKeyboardInputInterval(m_typingInterval); }

    void keysMoveTheFocus_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("to");
        QTest::newRow("down") << 3 << int(Qt::Key_Down) << int(Qt::NoModifier) << 4;
        // Some platforms, macOS among them, set the keypad modifier on arrow keys, so a row must
        // not take it for a key combination.
        QTest::newRow("down on the keypad") << 3 << int(Qt::Key_Down) << int(Qt::KeypadModifier) << 4;
        QTest::newRow("up") << 3 << int(Qt::Key_Up) << int(Qt::NoModifier) << 2;
        QTest::newRow("up on the first row") << 0 << int(Qt::Key_Up) << int(Qt::NoModifier) << 0;
        QTest::newRow("down on the last row") << 9 << int(Qt::Key_Down) << int(Qt::NoModifier) << 9;
        QTest::newRow("home") << 6 << int(Qt::Key_Home) << int(Qt::NoModifier) << 0;
        QTest::newRow("end") << 2 << int(Qt::Key_End) << int(Qt::NoModifier) << 9;
        QTest::newRow("page down: the rows in view")
            << 0 << int(Qt::Key_PageDown) << int(Qt::NoModifier) << kRowsInView;
        // 8 + 4 would be row 12, so the move stops at the last row, 9. Moving by keys does not go
        // round the ends, while typing does.
        QTest::newRow("page down near the end") << 8 << int(Qt::Key_PageDown) << int(Qt::NoModifier) << 9;
        QTest::newRow("page up") << 6 << int(Qt::Key_PageUp) << int(Qt::NoModifier) << 6 - kRowsInView;
        QTest::newRow("page up near the top") << 2 << int(Qt::Key_PageUp) << int(Qt::NoModifier) << 0;
    }
    void keysMoveTheFocus()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, to);
        ListWindow list;
        QVERIFY(QTest::qWaitForWindowActive(&list.window));
        list.row(from)->setFocus();
        QTest::keyClick(list.row(from), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(QApplication::focusWidget(), list.row(to));
    }

    void typingGoesToTheRowThatStartsWithIt_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("to");
        QTest::newRow("two letters: the first row with them") << u"English"_s << u"de"_s << u"Deutsch"_s;
        QTest::newRow("in capitals") << u"English"_s << u"DE"_s << u"Deutsch"_s;
        QTest::newRow("three letters") << u"Dansk"_s << u"dut"_s << u"Dutch"_s;
        QTest::newRow("a letter: the next row with it") << u"English"_s << u"e"_s << u"Español"_s;
        // No name starts with "ee", so a repeated letter counts as going on to the next row with
        // it: Español, then Estonian.
        QTest::newRow("the letter again: the one after") << u"English"_s << u"ee"_s << u"Estonian"_s;
        QTest::newRow("and round") << u"English"_s << u"eee"_s << u"English"_s;
        QTest::newRow("round from the last row") << u"Polski"_s << u"d"_s << u"Dansk"_s;
        // "d" goes from Dansk to Deutsch. After the pause "e" is a search of its own and goes to
        // English; without it, "de" would stay on Deutsch.
        QTest::newRow("after a pause, a new search") << u"Dansk"_s << u"d|e"_s << u"English"_s;
        QTest::newRow("no row with them") << u"English"_s << u"x"_s << u"English"_s;
        QTest::newRow("not in the Latin alphabet") << u"Dansk"_s << u"日"_s << u"日本语"_s;
    }
    void typingGoesToTheRowThatStartsWithIt()
    {
        QFETCH(QString, from);
        QFETCH(QString, typed);
        QFETCH(QString, to);
        ListWindow list;
        QVERIFY(QTest::qWaitForWindowActive(&list.window));
        list.row(from)->setFocus();
        type(typed);
        QCOMPARE(QApplication::focusWidget(), list.row(to));
    }

    void tabComesBackToTheRowThatHadTheFocus_data()
    {
        QTest::addColumn<QString>("moved");
        QTest::newRow("by a key") << u"key"_s;
        QTest::newRow("by a click") << u"click"_s;
    }
    void tabComesBackToTheRowThatHadTheFocus()
    {
        QFETCH(QString, moved);
        ListWindow list(1); // Deutsch is the current choice
        QVERIFY(QTest::qWaitForWindowActive(&list.window));
        list.before->setFocus();
        // Tab enters the list at the selected row, not at the first one.
        QTest::keyClick(list.before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list.row(1));
        if (moved == u"key"_s)
            QTest::keyClick(list.row(1), Qt::Key_Down);
        else
            QTest::mouseClick(list.row(2), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), list.row(2));

        QTest::keyClick(list.row(2), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list.after);
        // Row 2 and not the selected row 1: once a row has had the focus, it is the way back in.
        // Shift+Tab arrives as Key_Backtab, hence the key sent here.
        QTest::keyClick(list.after, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), list.row(2));
        QTest::keyClick(list.row(2), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), list.before);
    }

private:
    int m_typingInterval = 0;
};

QTEST_MAIN(TestRowList)
#include "test_row_list.moc"
