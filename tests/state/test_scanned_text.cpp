#include "state/ble_result_provider.h"
#include "state/scanned_text_document.h"
#include "widgets/scanned_text_area.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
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

        m_area->undo();
        QCOMPARE(m_provider->text(), expected);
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

private:
    std::optional<BLEResultProvider> m_provider;
    std::optional<ScannedTextArea> m_area;
};

QTEST_MAIN(TestScannedText)
#include "test_scanned_text.moc"
