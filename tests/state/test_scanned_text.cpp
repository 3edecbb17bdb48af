#include "state/ble_result_provider.h"
#include "state/scanned_text_document.h"
#include "widgets/scanned_text_area.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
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

private:
    std::optional<BLEResultProvider> m_provider;
    std::optional<ScannedTextArea> m_area;
};

QTEST_MAIN(TestScannedText)
#include "test_scanned_text.moc"
