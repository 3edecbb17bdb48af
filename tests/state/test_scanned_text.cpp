#include "fakes.h"
#include "registry_scope.h"
#include "state/ble_result_provider.h"
#include "state/scanned_text_document.h"
#include "utils/file_utils.h"
#include "utils/log_format.h"
#include "widgets/scanned_text_area.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

const QString kScan = u"The quick brown fox jumps over the lazy dog. "_s;

// A session long enough to span several soft-joined paragraphs.
QString fillSession(BLEResultProvider &provider, int scans = 200)
{
    QString expected;
    for (int i = 0; i < scans; ++i) {
        const QString scan = kScan + QString::number(i) + u' ';
        provider.updateState(scan);
        expected += scan;
    }
    return expected;
}

// documentPosition and textOffset found by a walk through the paragraphs from the top: what
// the document's index of soft joins must agree with after every kind of edit.
int walkedDocumentPosition(const QTextDocument *document, int textOffset)
{
    int rest = qMax(0, textOffset);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin() && !block.blockFormat().boolProperty(scanned_text::kSoftJoinProperty)) {
            if (rest == 0)
                return block.position() - 1;
            --rest;
        }
        const int length = block.length() - 1;
        if (rest < length)
            return block.position() + rest;
        rest -= length;
    }
    return document->characterCount() - 1;
}

int walkedTextOffset(const QTextDocument *document, int position)
{
    const QTextBlock at = document->findBlock(position);
    int softJoins = 0;
    for (QTextBlock block = document->begin(); block.isValid() && block != at; block = block.next()) {
        if (block.next().blockFormat().boolProperty(scanned_text::kSoftJoinProperty))
            ++softJoins;
    }
    return position - softJoins;
}

} // namespace

class TestScannedText : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_provider.emplace();
        m_area.emplace();
        m_area->bind(&*m_provider);
        m_area->resize(600, 400);
        m_area->show();
        QVERIFY(QTest::qWaitForWindowExposed(&*m_area));
    }
    void cleanup()
    {
        m_area.reset();
        m_provider.reset();
    }

    void aLongSessionIsKeptInBoundedParagraphsWithoutChangingTheText()
    {
        const QString expected = fillSession(*m_provider);
        QCOMPARE(m_provider->text(), expected);
        const QTextDocument *document = m_provider->textModel();
        QVERIFY(document->blockCount() > 3);
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            QVERIFY(block.length() <= scanned_text::kSoftJoinLength + kScan.size() + 8);
    }

    void userLineBreaksAreRealAndUndoRestoresTheText()
    {
        const QString expected = fillSession(*m_provider);
        const int lastBlockStart = m_provider->textModel()->lastBlock().position();
        QVERIFY(m_provider->textModel()->lastBlock().blockFormat().boolProperty(scanned_text::kSoftJoinProperty));

        QTextCursor cursor = m_area->textCursor();
        cursor.setPosition(lastBlockStart + 4);
        m_area->setTextCursor(cursor);
        QTest::keyClick(&*m_area, Qt::Key_Return);
        // In the text, the soft joins before the cursor are no characters.
        const int at = lastBlockStart - (m_provider->textModel()->blockCount() - 2) + 4;
        QCOMPARE(m_provider->text(), expected.left(at) + u'\n' + expected.mid(at));

        QTest::keyClick(&*m_area, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_provider->text(), expected);
    }

    // A script of what happens, one entry a step: "scan:<text>", "clear" (as the clear button
    // does it), "type:<offset>:<text>" and "backspace:<offset>" (the caret put at that offset
    // of the text first), "undo" (Ctrl+Z) and "redo" (Ctrl+Shift+Z).
    void undoTakesBackEditsAndKeepsEveryScan_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("text");
        const QStringList clearedBeforeTwoScans{u"scan:one "_s,   u"scan:two "_s,  u"clear"_s,
                                                u"scan:three "_s, u"scan:four "_s, u"undo"_s};
        QTest::newRow("clear, then scans: the cleared text comes back before them")
            << clearedBeforeTwoScans << u"one two three four "_s;
        QTest::newRow("a second undo has no scan to take back")
            << clearedBeforeTwoScans + QStringList{u"undo"_s} << u"one two three four "_s;
        QTest::newRow("a scan after the undo, then redo: clears again and keeps the later scans")
            << clearedBeforeTwoScans + QStringList{u"scan:five "_s, u"redo"_s} << u"three four five "_s;
        QTest::newRow("a scan before the clear only")
            << QStringList{u"scan:one "_s, u"clear"_s, u"undo"_s} << u"one "_s;
        QTest::newRow("typing between scans")
            << QStringList{u"scan:one "_s, u"type:4:x"_s, u"scan:two "_s, u"undo"_s} << u"one two "_s;
        QTest::newRow("typing in an earlier scan, a scan after it")
            << QStringList{u"scan:one "_s, u"scan:two "_s, u"type:1:Zz"_s, u"scan:three "_s, u"undo"_s}
            << u"one two three "_s;
        QTest::newRow("a deletion, a scan after it")
            << QStringList{u"scan:one two "_s, u"backspace:3"_s, u"backspace:2"_s, u"scan:three "_s, u"undo"_s}
            << u"one two three "_s;
        QTest::newRow("clear, typing, a scan: undo the typing, then the clear")
            << QStringList{u"scan:a "_s, u"clear"_s, u"type:0:b"_s, u"scan:c "_s, u"undo"_s, u"undo"_s} << u"a c "_s;
        QTest::newRow("undo, a scan, redo")
            << QStringList{u"scan:a "_s, u"type:2:b"_s, u"undo"_s, u"scan:c "_s, u"redo"_s} << u"a bc "_s;
    }
    void undoTakesBackEditsAndKeepsEveryScan()
    {
        QFETCH(QStringList, script);
        QFETCH(QString, text);
        for (const QString &step : std::as_const(script)) {
            const QStringList parts = step.split(u':');
            const auto caretAt = [&](int offset) {
                QTextCursor cursor = m_area->textCursor();
                cursor.setPosition(scanned_text::documentPosition(m_provider->textModel(), offset));
                m_area->setTextCursor(cursor);
            };
            if (parts.first() == u"scan") {
                m_provider->updateState(parts.at(1));
            } else if (step == u"clear") {
                m_provider->clear();
            } else if (parts.first() == u"type") {
                caretAt(parts.at(1).toInt());
                QTest::keyClicks(&*m_area, parts.at(2));
            } else if (parts.first() == u"backspace") {
                caretAt(parts.at(1).toInt());
                QTest::keyClick(&*m_area, Qt::Key_Backspace);
            } else if (step == u"undo") {
                QTest::keyClick(&*m_area, Qt::Key_Z, Qt::ControlModifier);
            } else if (step == u"redo") {
                QTest::keyClick(&*m_area, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            }
        }
        QCOMPARE(m_provider->text(), text);
    }

    // Undoing the clear of a long session puts it back in paragraphs of bounded length, its
    // soft joins as they were, before the scan that came after the clear.
    void undoingTheClearOfALongSessionRestoresItsParagraphs()
    {
        const QString session = fillSession(*m_provider);
        const int blocks = m_provider->textModel()->blockCount();
        m_provider->clear();
        m_provider->updateState(u"later"_s);
        QTest::keyClick(&*m_area, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_provider->text(), session + u"later"_s);
        QCOMPARE(m_provider->textModel()->blockCount(), blocks);
    }

    // Controls in a scan reach no reader as they are: the text area, what assistive
    // technology reads and the TXT export hold U+FFFD instead, and a log line shows their code.
    void controlsInAScanReachNoReader_data()
    {
        QTest::addColumn<QString>("scan");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        QTest::newRow("NUL") << u"ab\0cd"_s << u"ab\uFFFDcd"_s << u"ab\\x00cd"_s;
        QTest::newRow("terminal escape") << u"\x1b[2J\x1b]0;title\x07x"_s << u"\uFFFD[2J\uFFFD]0;title\uFFFDx"_s
                                         << u"\\x1B[2J\\x1B]0;title\\x07x"_s;
        QTest::newRow("DEL and a C1 control") << u"a\x7f\u009bb"_s << u"a\uFFFD\uFFFDb"_s << u"a\\x7F\\x9Bb"_s;
        QTest::newRow("tab and line breaks stay") << u"a\tb\nc"_s << u"a\tb\nc"_s << u"a\tb\nc"_s;
    }
    void controlsInAScanReachNoReader()
    {
        QFETCH(QString, scan);
        QFETCH(QString, text);
        QFETCH(QString, logged);
        m_provider->updateState(scan);
        QCOMPARE(m_provider->text(), text);
        QCOMPARE(m_area->toPlainText(), text);

        QAccessibleTextInterface *accessible = QAccessible::queryAccessibleInterface(&*m_area)->textInterface();
        QVERIFY(accessible);
        QCOMPARE(accessible->text(0, accessible->characterCount()), text);

        QTemporaryDir documents;
        test::RegistryScope registry;
        registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(documents.path()));
        QFile exported(FileUtils::textToTXT(m_provider->text()));
        QVERIFY(exported.open(QIODevice::ReadOnly));
        QCOMPARE(exported.readAll(), text.toUtf8());

        QCOMPARE(log_format::logEntry(QTime(9, 5, 3, 42), scan), u"\n9:5:3:42  "_s + logged);
    }

    // Assistive technology reads the text itself: a soft join, the model's own paragraph
    // split, is no line break of it, and caret and words are found at the text's offsets.
    void theAccessibleTextIsTheTextAcrossSoftJoins()
    {
        const QString expected = fillSession(*m_provider) + u"last line\nend"_s;
        m_provider->updateState(u"last line\nend"_s);
        QVERIFY(m_provider->textModel()->blockCount() > 3);
        QAccessibleTextInterface *accessible = QAccessible::queryAccessibleInterface(&*m_area)->textInterface();
        QVERIFY(accessible);
        QCOMPARE(accessible->characterCount(), expected.size());
        QCOMPARE(accessible->text(0, accessible->characterCount()), expected);

        // The caret after the last soft join, and the word and line there.
        const int offset = expected.lastIndexOf(u"199"_s);
        accessible->setCursorPosition(offset);
        QCOMPARE(accessible->cursorPosition(), offset);
        QCOMPARE(scanned_text::text(m_provider->textModel(), 0, m_area->textCursor().position()),
                 expected.left(offset));
        int start = 0;
        int end = 0;
        QCOMPARE(accessible->textAtOffset(offset, QAccessible::WordBoundary, &start, &end), u"199"_s);
        QCOMPARE(start, offset);
        QCOMPARE(accessible->textAtOffset(expected.size() - 1, QAccessible::LineBoundary, &start, &end), u"end"_s);
        QCOMPARE(start, expected.size() - 3);
        accessible->setSelection(0, offset, offset + 3);
        QCOMPARE(m_area->textCursor().selectedText(), u"199"_s);
    }

    void joiningTwoParagraphsAtASoftJoinDeletesNoText()
    {
        const QString expected = fillSession(*m_provider);
        QTextCursor cursor = m_area->textCursor();
        cursor.setPosition(m_provider->textModel()->lastBlock().position());
        m_area->setTextCursor(cursor);
        QTest::keyClick(&*m_area, Qt::Key_Backspace);
        QCOMPARE(m_provider->text(), expected);
    }

    void copyAndPasteCarryTheTextAsTheUserMeansIt()
    {
        const QString expected = fillSession(*m_provider);
        m_area->selectAll();
        m_area->copy();
        QCOMPARE(QApplication::clipboard()->text(), expected);

        QApplication::clipboard()->setText(u"line one\r\nline two"_s);
        m_area->moveCursor(QTextCursor::End);
        m_area->paste();
        QCOMPARE(m_provider->text(), expected + u"line one\nline two"_s);
    }

    // The pen's own line breaks stay line breaks however long the session is, and what is
    // read from the model (copy, export, speech) is what the pen sent.
    void scansKeepTheirLineBreaksAndSpaces_data()
    {
        QTest::addColumn<int>("scansBefore");
        QTest::addColumn<QString>("scan");
        QTest::addColumn<QString>("text");
        const QString lines = u"first line\nsecond line\n\nafter an empty line"_s;
        const QString french = u"« Bonjour\u00a0! » 1\u00a0000\u00a0€"_s;
        for (const int before : {0, 200}) {
            const char *session = before ? "after a soft join: " : "at the start: ";
            QTest::addRow("%sline breaks", session) << before << lines << lines;
            QTest::addRow("%sCRLF and CR", session) << before << u"one\r\ntwo\rthree"_s << u"one\ntwo\nthree"_s;
            QTest::addRow("%sparagraph separator", session) << before << u"one\u2029two"_s << u"one\ntwo"_s;
            QTest::addRow("%sno-break spaces", session) << before << french << french;
            QTest::addRow("%sends with a line break", session) << before << u"end\n"_s << u"end\n"_s;
        }
    }
    void scansKeepTheirLineBreaksAndSpaces()
    {
        QFETCH(int, scansBefore);
        QFETCH(QString, scan);
        QFETCH(QString, text);
        const QString before = fillSession(*m_provider, scansBefore);
        if (scansBefore)
            QVERIFY(m_provider->textModel()->lastBlock().blockFormat().boolProperty(scanned_text::kSoftJoinProperty));
        m_provider->updateState(scan);
        m_provider->updateState(scan); // a second scan lands after the first one's last line
        QCOMPARE(m_provider->text(), before + text + text);

        m_area->selectAll();
        m_area->copy();
        QCOMPARE(QApplication::clipboard()->text(), before + text + text);
    }

    void partsOfTheTextReadAsTheyAre_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << u"ab\ncd"_s << 0 << -1 << u"ab\ncd"_s;
        QTest::newRow("across a line break") << u"ab\ncd"_s << 1 << 4 << u"b\nc"_s;
        QTest::newRow("no-break spaces kept") << u"12\u00a0000\u202f€"_s << 0 << -1 << u"12\u00a0000\u202f€"_s;
        QTest::newRow("empty") << QString() << 0 << -1 << QString();
        QTest::newRow("past the end") << u"ab"_s << 1 << 99 << u"b"_s;
    }
    void partsOfTheTextReadAsTheyAre()
    {
        QFETCH(QString, content);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, text);
        m_provider->textModel()->setPlainText(content);
        QCOMPARE(scanned_text::text(m_provider->textModel(), from, to), text);
    }

    // The paragraphs are sketched: "\n" starts a real paragraph, "|" a soft-joined one.
    void textOffsetsFindTheirDocumentPositions_data()
    {
        QTest::addColumn<QString>("paragraphs");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("position");
        // The text "ab\ncdef\ngh"; in the document "ab" 0-1, its break 2, "cd" 3-4, its soft
        // join's separator 5, "ef\u2028gh" 6-10, the end 11.
        const QString mixed = u"ab\ncd|ef\u2028gh"_s;
        QTest::newRow("plain") << mixed << 1 << 1;
        QTest::newRow("paragraph end before a line break") << mixed << 2 << 2;
        QTest::newRow("after a line break") << mixed << 3 << 3;
        QTest::newRow("paragraph end before a soft join") << mixed << 5 << 6;
        QTest::newRow("after a soft join") << mixed << 6 << 7;
        QTest::newRow("line separator") << mixed << 7 << 8;
        QTest::newRow("after a line separator") << mixed << 8 << 9;
        QTest::newRow("end of the text") << mixed << 10 << 11;
        QTest::newRow("past the end") << mixed << 99 << 11;
        QTest::newRow("before the start") << mixed << -1 << 0;
        QTest::newRow("empty paragraph") << u"a\n\nb"_s << 2 << 2;
        QTest::newRow("after an empty paragraph") << u"a\n\nb"_s << 3 << 3;
        QTest::newRow("empty document") << QString() << 0 << 0;
    }
    void textOffsetsFindTheirDocumentPositions()
    {
        QFETCH(QString, paragraphs);
        QFETCH(int, offset);
        QFETCH(int, position);
        QTextDocument *document = m_provider->textModel();
        document->clear();
        QTextCursor cursor(document);
        QTextBlockFormat softJoin;
        softJoin.setProperty(scanned_text::kSoftJoinProperty, true);
        for (const QChar c : paragraphs) {
            if (c == u'|')
                cursor.insertBlock(softJoin);
            else
                cursor.insertText(QString(c));
        }
        QCOMPARE(scanned_text::documentPosition(document, offset), position);
        // The inverse of text(): the text up to the position is the text before the offset.
        QCOMPARE(scanned_text::text(document, 0, position), m_provider->text().left(qMax(0, offset)));
    }

    void everyCharacterOfALoadedSessionIsFoundAtItsOffset()
    {
        QString session;
        for (int line = 0; line < 3; ++line)
            session += QString(scanned_text::kSoftJoinLength + 500, QChar(u'a' + line)) + u"\nshort line\n"_s;
        QTextDocument *document = m_provider->textModel();
        scanned_text::load(document, session);
        QVERIFY(document->blockCount() > 6); // soft joins among the line breaks
        const QString text = m_provider->text();
        QCOMPARE(text, session);
        for (int offset = 0; offset < text.size(); ++offset) {
            const QChar c = document->characterAt(scanned_text::documentPosition(document, offset));
            QCOMPARE(c == QChar::ParagraphSeparator ? QChar(u'\n') : c, text.at(offset));
        }
    }

    // The edits of a long session, each at the start, amid or at the end of its paragraphs.
    void theIndexOfSoftJoinsFollowsEveryEdit_data()
    {
        QTest::addColumn<QString>("edit");
        for (const char *edit : {"none", "type at the start", "type amid a soft-joined paragraph", "type at the end",
                                 "a scan", "Enter amid a soft-joined paragraph", "delete across a soft join",
                                 "delete from the first into the last paragraph", "join at a line break",
                                 "paste lines amid", "clear", "undo a clear", "load anew"})
            QTest::newRow(edit) << QString::fromLatin1(edit);
    }
    void theIndexOfSoftJoinsFollowsEveryEdit()
    {
        QFETCH(QString, edit);
        QTextDocument *document = m_provider->textModel();
        QString session;
        for (int line = 0; line < 3; ++line)
            session += u"word "_s.repeated(scanned_text::kSoftJoinLength / 2) + u"\nshort line\n"_s;
        scanned_text::load(document, session);
        QCOMPARE(scanned_text::textLength(document), session.size()); // the index is made here
        const int middle = document->findBlock(scanned_text::documentPosition(document, session.size() / 2)).position();
        QTextCursor cursor(document);
        if (edit == u"type at the start") {
            cursor.insertText(u"abc"_s);
        } else if (edit == u"type amid a soft-joined paragraph") {
            cursor.setPosition(middle + 3);
            cursor.insertText(u"xyz"_s);
        } else if (edit == u"type at the end") {
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(u"!"_s);
        } else if (edit == u"a scan") {
            m_provider->updateState(u"More words. "_s.repeated(200));
        } else if (edit == u"Enter amid a soft-joined paragraph") {
            cursor.setPosition(middle + 7);
            cursor.insertBlock(scanned_text::hardBlockFormat(cursor));
        } else if (edit == u"delete across a soft join") {
            cursor.setPosition(middle - 4);
            cursor.setPosition(middle + 4, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        } else if (edit == u"delete from the first into the last paragraph") {
            cursor.setPosition(10);
            cursor.setPosition(document->characterCount() - 5, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        } else if (edit == u"join at a line break") {
            cursor.setPosition(scanned_text::documentPosition(document, int(session.indexOf(u'\n'))));
            cursor.deleteChar();
        } else if (edit == u"paste lines amid") {
            cursor.setPosition(middle + 1);
            scanned_text::insertUserText(cursor, u"one\ntwo\r\nthree"_s);
        } else if (edit == u"clear") {
            m_provider->clear();
        } else if (edit == u"undo a clear") {
            m_provider->clear();
            document->undo();
        } else if (edit == u"load anew") {
            scanned_text::load(document, u"short\n"_s + session.left(5000));
        }
        const QString text = m_provider->text();
        QCOMPARE(scanned_text::textLength(document), text.size());
        for (int offset = -1; offset <= text.size() + 1; ++offset)
            QCOMPARE(scanned_text::documentPosition(document, offset), walkedDocumentPosition(document, offset));
        for (int position = 0; position < document->characterCount(); ++position)
            QCOMPARE(scanned_text::textOffset(document, position), walkedTextOffset(document, position));
        for (const int length : {0, 5, int(log_format::kTextStartLength), int(text.size()) + 3})
            QCOMPARE(scanned_text::textStart(document, length), text.left(length));
        const TextFingerprint logged = scanned_text::loggedText(document);
        QCOMPARE(logged.boundedText(), log_format::boundedText(text));
    }

private:
    std::optional<BLEResultProvider> m_provider;
    std::optional<ScannedTextArea> m_area;
};

QTEST_MAIN(TestScannedText)
#include "test_scanned_text.moc"
