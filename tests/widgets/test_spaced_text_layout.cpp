/*
 * Measures how a text area lays out, hits and paints its lines at different spacings, mostly
 * against the same text in plain layout. The Area helper fixes size and font so that two areas
 * wrap alike, and positions are taken from caret rectangles in the viewport. A block may not be
 * laid out until its geometry is asked for, so the helpers ask the document layout for a block's
 * bounds before they read its lines. The later tests cover a bound document that grows, the veil
 * and marks, writing direction and editing.
 */
#include "state/ble_result_provider.h"
#include "state/scanned_text_document.h"
#include "widgets/scanned_text_area.h"
#include "widgets/spaced_text_layout.h"

#include <QApplication>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <memory>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

// Three lines or more in an area of kWidth.
const QString kLongParagraph = u"Reading pens read printed text line by line, and every line they read lands here "
                               "as a paragraph of its own, long enough to wrap in a narrow area several times."_s;
constexpr int kWidth = 320;
constexpr int kHeight = 400;

// The size is set in pixels, not points, so that line heights do not depend on the screen's
// resolution.
QFont testFont()
{
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(16);
    return font;
}

// Paragraphs of text in an area of a fixed size and font, shown. A spacing of 0 keeps the
// plain layout the area comes with; any other is set on the area.
struct Area {
    explicit Area(const QString &text, qreal spacing)
    {
        area = std::make_unique<ScannedTextArea>();
        area->setFont(testFont());
        area->setFixedSize(kWidth, kHeight);
        area->setPlainText(text);
        if (spacing > 0)
            area->setLineSpacing(spacing);
        area->show();
        // Lets the resize and show events through, so that lines are wrapped at the final width
        // before anything is measured.
        QCoreApplication::processEvents();
    }

    QTextBlock block(int number) const { return area->document()->findBlockByNumber(number); }
    // Laid out, in the block's own coordinates.
    QRectF boundsOf(int number) const { return area->document()->documentLayout()->blockBoundingRect(block(number)); }
    // The document position where the line of the block starts.
    int lineStart(int blockNumber, int line) const
    {
        const QTextBlock b = block(blockNumber);
        area->document()->documentLayout()->blockBoundingRect(b); // lays the block out
        // line must be below lineCount(blockNumber). The result is a position in the document,
        // while textStart() counts from the start of the block.
        return b.position() + b.layout()->lineAt(line).textStart();
    }
    // Uses a cursor of its own, so the area's caret and scroll position stay as they are. The
    // rectangle is in viewport coordinates and moves with scrolling: two of them can be compared
    // only at the same scroll position.
    QRect caretAt(int position) const
    {
        QTextCursor cursor(area->document());
        cursor.setPosition(position);
        return area->cursorRect(cursor);
    }
    int lineTop(int blockNumber, int line) const { return caretAt(lineStart(blockNumber, line)).top(); }
    int lineCount(int blockNumber) const
    {
        // Called for its side effect: it lays the block out, without which the line count below
        // could be out of date.
        boundsOf(blockNumber);
        return block(blockNumber).layout()->lineCount();
    }

    // A const Area still lets the tests change the widget, because only the pointer is const.
    std::unique_ptr<ScannedTextArea> area;
};

// The distance between two lines in the plain layout of the test font.
int plainStep()
{
    // Two paragraphs of one line each, so the distance between their tops is a single line step.
    const Area plain(u"one\ntwo"_s, 0);
    return plain.lineTop(1, 0) - plain.lineTop(0, 0);
}

QString paragraphs(int count)
{
    // Joined without a line break at the end, so count paragraphs give exactly count blocks,
    // numbered from 0.
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << u"Paragraph %1: "_s.arg(i) + kLongParagraph;
    return list.join(u'\n');
}

} // namespace

class TestSpacedTextLayout : public QObject {
    Q_OBJECT
private slots:
    void linesAreSpacedByTheFactor_data()
    {
        QTest::addColumn<qreal>("factor");
        QTest::newRow("1.0") << 1.0;
        QTest::newRow("1.5") << 1.5;
        QTest::newRow("2.0") << 2.0;
    }
    void linesAreSpacedByTheFactor()
    {
        QFETCH(qreal, factor);
        const QString text = kLongParagraph + u'\n' + kLongParagraph;
        const Area plain(text, 0);
        const Area spaced(text, factor);
        QVERIFY(plain.lineCount(0) >= 3);
        QCOMPARE(spaced.lineCount(0), plain.lineCount(0)); // the lines break where they did
        const int last = plain.lineCount(0) - 1;
        // Carets are in whole pixels while the product may not be, hence the tolerance: for a
        // plain distance of 19 and a factor of 1.5 the product is 28.5, and both 28 and 29 pass.
        const auto near = [factor](int spacedDistance, int plainDistance) {
            return qAbs(spacedDistance - factor * plainDistance) <= 1.0;
        };
        // Within a wrapped paragraph, and from its last line to the next paragraph.
        const QList<std::pair<int, int>> distances{
            {spaced.lineTop(0, 1) - spaced.lineTop(0, 0), plain.lineTop(0, 1) - plain.lineTop(0, 0)},
            {spaced.lineTop(0, 2) - spaced.lineTop(0, 1), plain.lineTop(0, 2) - plain.lineTop(0, 1)},
            {spaced.lineTop(1, 0) - spaced.lineTop(0, last), plain.lineTop(1, 0) - plain.lineTop(0, last)}};
        for (const auto &[spacedDistance, plainDistance] : distances)
            QVERIFY2(near(spacedDistance, plainDistance),
                     qPrintable(u"%1 is not %2 x %3"_s.arg(spacedDistance).arg(factor).arg(plainDistance)));
        // The caret keeps its size, and the room is shared above and below the text.
        QCOMPARE(spaced.caretAt(0).height(), plain.caretAt(0).height());
        // What the spacing adds to a line. For a plain step of 19 at 1.5 that is 9.5, rounded to
        // 10, so the first line has to start 5 pixels lower than in the plain area, give or take
        // one. At 1.0 it is 0.
        const int room = qRound((factor - 1) * plainStep());
        QVERIFY(qAbs(spaced.lineTop(0, 0) - plain.lineTop(0, 0) - room / 2) <= 1);
        // The document grows by the room of each line.
        QVERIFY(qAbs(spaced.boundsOf(0).height() - factor * plain.boundsOf(0).height()) <= plain.lineCount(0));
    }

    void oneIsThePlainLayout_data()
    {
        QTest::addColumn<qreal>("before");
        QTest::newRow("set to 1.0") << 1.0;
        QTest::newRow("back from 2.0") << 2.0;
        QTest::newRow("back from 1.5") << 1.5;
    }
    void oneIsThePlainLayout()
    {
        QFETCH(qreal, before);
        const QString text = paragraphs(4);
        const Area plain(text, 0);
        const Area spaced(text, before);
        // The area has been laid out and shown at the earlier factor by now, so anything kept from
        // it would show in the comparisons below.
        spaced.area->setLineSpacing(1.0);
        QCoreApplication::processEvents();
        // At 1.0 the area keeps the spaced layout and does not go back to the plain one, so what
        // follows compares two different layout classes.
        QVERIFY(qobject_cast<SpacedTextLayout *>(spaced.area->document()->documentLayout()));
        // Every seventh position is enough to touch the lines. characterCount() includes the
        // separator at the end of the last block, so position stays valid up to the limit.
        for (int position = 0; position < spaced.area->document()->characterCount(); position += 7)
            QCOMPARE(spaced.caretAt(position), plain.caretAt(position));
        for (int number = 0; number < 4; ++number)
            QCOMPARE(spaced.boundsOf(number), plain.boundsOf(number));
        QCOMPARE(spaced.area->verticalScrollBar()->maximum(), plain.area->verticalScrollBar()->maximum());
        // Equal positions do not prove equal painting, so the pictures of both widgets are
        // compared as well.
        QCOMPARE(spaced.area->grab().toImage(), plain.area->grab().toImage());
    }

    void aClickLandsOnTheLine_data()
    {
        QTest::addColumn<qreal>("factor");
        // A value for the vertical scroll bar, which counts lines and not pixels in a plain text
        // edit.
        QTest::addColumn<int>("scrolledLines");
        QTest::addColumn<int>("blockNumber");
        QTest::addColumn<int>("line");
        for (const qreal factor : {1.0, 1.5, 2.0}) {
            const QByteArray name = QByteArray::number(factor, 'f', 1);
            QTest::addRow("%s, first line", name.constData()) << factor << 0 << 0 << 0;
            QTest::addRow("%s, second line", name.constData()) << factor << 0 << 0 << 1;
            QTest::addRow("%s, third line", name.constData()) << factor << 0 << 0 << 2;
            QTest::addRow("%s, next paragraph", name.constData()) << factor << 0 << 1 << 0;
            QTest::addRow("%s, scrolled, in a later paragraph", name.constData()) << factor << 5 << 2 << 1;
        }
    }
    void aClickLandsOnTheLine()
    {
        QFETCH(qreal, factor);
        QFETCH(int, scrolledLines);
        QFETCH(int, blockNumber);
        QFETCH(int, line);
        const Area spaced(paragraphs(20), factor);
        spaced.area->verticalScrollBar()->setValue(scrolledLines);
        QCoreApplication::processEvents();
        // This comes before target is read, because it lays the block out. The QTextLine is only a
        // view of that layout.
        const int start = spaced.lineStart(blockNumber, line);
        const QTextLine target = spaced.block(blockNumber).layout()->lineAt(line);
        const int middle = start + target.textLength() / 2;
        const QRect caret = spaced.caretAt(middle);
        // A line outside the view could not be clicked, and the test would then say nothing about
        // where clicks land.
        QVERIFY(spaced.area->viewport()->rect().contains(caret.center()));
        // The click goes to the viewport, whose coordinates caretAt() uses and which receives the
        // mouse events of a scroll area.
        QTest::mouseClick(spaced.area->viewport(), Qt::LeftButton, Qt::NoModifier, caret.center());
        const int landed = spaced.area->textCursor().position();
        QVERIFY2(landed >= start && landed <= start + target.textLength(),
                 qPrintable(
                     u"landed at %1, the line is [%2, %3]"_s.arg(landed).arg(start).arg(start + target.textLength())));
        // The middle of a caret lies on the border of two characters, so rounding may put the
        // click one position to either side.
        QVERIFY(qAbs(landed - middle) <= 1);
    }

    // The scanned text's document, shown by binding, and scans coming in after.
    void theBoundTextIsSpaced_data()
    {
        QTest::addColumn<bool>("beforeBinding");
        QTest::newRow("spacing set before binding") << true;
        QTest::newRow("spacing set after binding") << false;
    }
    void theBoundTextIsSpaced()
    {
        QFETCH(bool, beforeBinding);
        // Declared before the area, so it is destroyed after it: the area shows the document this
        // provider owns.
        BLEResultProvider result;
        result.updateState(kLongParagraph);
        ScannedTextArea area;
        area.setFont(testFont());
        area.setFixedSize(kWidth, kHeight);
        if (beforeBinding)
            area.setLineSpacing(2.0);
        area.bind(&result);
        if (!beforeBinding)
            area.setLineSpacing(2.0);
        area.show();
        QCoreApplication::processEvents();
        // A second scan while the area is on show: the spacing has to hold for text that arrives
        // after it was set.
        result.updateState(kLongParagraph);
        QCoreApplication::processEvents();
        QTextDocument *document = result.textModel();
        // The area shows the provider's own document and not a copy, so the layout measured below
        // is the one the scans go into.
        QCOMPARE(area.document(), document);
        const auto top = [&](const QTextBlock &block, int line) {
            document->documentLayout()->blockBoundingRect(block);
            QTextCursor cursor(document);
            cursor.setPosition(block.position() + block.layout()->lineAt(line).textStart());
            return area.cursorRect(cursor).top();
        };
        // At the start, and where the scan that came last lies; twice what they are at 1.0.
        const QTextBlock last = document->lastBlock();
        // Called twice, at 2.0 and again at 1.0, on the same area and text. It takes the first two
        // lines of the document and the last two of its last block.
        const auto distances = [&] {
            const int lines = last.layout()->lineCount();
            return std::pair{top(document->firstBlock(), 1) - top(document->firstBlock(), 0),
                             top(last, lines - 1) - top(last, lines - 2)};
        };
        const auto [spacedAtStart, spacedAtEnd] = distances();
        QVERIFY(last.layout()->lineCount() >= 4);
        area.setLineSpacing(1.0);
        const auto [plainAtStart, plainAtEnd] = distances();
        // Twice a distance in pixels is a whole number, so this is compared exactly, without the
        // tolerance that 1.5 needs.
        QCOMPARE(spacedAtStart, 2 * plainAtStart);
        QCOMPARE(spacedAtEnd, 2 * plainAtEnd);
    }

    // The line in focus unveiled and the mark of the word being read in it, on its text.
    void drawnWhereTheTextIs_data()
    {
        QTest::addColumn<qreal>("factor");
        QTest::newRow("1.5") << 1.5;
        QTest::newRow("2.0") << 2.0;
    }
    void drawnWhereTheTextIs()
    {
        QFETCH(qreal, factor);
        const Area spaced(kLongParagraph, factor);
        QPalette palette = spaced.area->palette();
        // Fixed colours, so that the grey levels checked below do not depend on the system's
        // theme.
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        spaced.area->setPalette(palette);
        const int focused = spaced.lineStart(0, 1);
        spaced.area->setLineFocus(true);
        // A position inside the second line is enough to put the whole line in focus. The first
        // line stays outside it and serves for comparison.
        spaced.area->setFocusPosition(focused + 2);
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(spaced.area->document());
        mark.cursor.setPosition(focused);
        mark.cursor.setPosition(focused + 4, QTextCursor::KeepAnchor);
        mark.format.setBackground(Qt::red);
        spaced.area->setExtraSelections({mark});
        // Only the viewport is grabbed, so the rows of the image match the coordinates of
        // caretAt().
        const QImage image = spaced.area->viewport()->grab().toImage();
        // The darkest grey and the rows of red within [top, bottom).
        const auto darkest = [&image](int top, int bottom) {
            int value = 255;
            // The range is cut to the image. If nothing is left of it, the result stays 255, which
            // is white.
            for (int y = qMax(0, top); y < qMin(bottom, image.height()); ++y)
                for (int x = 0; x < image.width(); ++x)
                    value = qMin(value, qGray(image.pixel(x, y)));
            return value;
        };
        const auto redRows = [&image](int top, int bottom) {
            int rows = 0;
            for (int y = qMax(0, top); y < qMin(bottom, image.height()); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixelColor(x, y) == Qt::red) {
                        ++rows;
                        // One red pixel is enough for a row, so rows are counted however wide the
                        // mark is.
                        break;
                    }
                }
            }
            return rows;
        };
        const QRect focusLine = spaced.caretAt(focused);
        const QRect veiledLine = spaced.caretAt(spaced.lineStart(0, 0));
        // The red mark has a grey value of 87, so only the dark text itself can bring the line in
        // focus below 64. Veiled text has to stay above it.
        QVERIFY2(darkest(focusLine.top(), focusLine.bottom()) < 64, "the line in focus is veiled");
        QVERIFY2(darkest(veiledLine.top(), veiledLine.bottom()) > 64, "a line out of focus is not veiled");
        // All the red of the picture must lie within the caret's height on that line, with none in
        // the room the spacing adds. QRect::bottom() is the last row inside, so 1 is added to make
        // it the open end of the range.
        QCOMPARE(redRows(0, image.height()), redRows(focusLine.top(), focusLine.bottom() + 1));
        QVERIFY(redRows(focusLine.top(), focusLine.bottom() + 1) >= focusLine.height() - 1);
    }

    // Each paragraph runs in the direction of its first strong character: an Arabic or Hebrew
    // one from the right edge, at every spacing; its caret starts there.
    void paragraphsRunInTheirOwnDirection_data()
    {
        QTest::addColumn<qreal>("factor");
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<bool>("rightToLeft");
        for (const qreal factor : {1.0, 1.5}) {
            const QByteArray name = factor > 1 ? "spaced, " : "single spacing, ";
            QTest::addRow("%sHebrew", name.constData()) << factor << u"שלום עולם."_s << true;
            QTest::addRow("%sArabic", name.constData()) << factor << u"مرحبا بالعالم."_s << true;
            QTest::addRow("%sEnglish", name.constData()) << factor << u"Hello world."_s << false;
            // The first strong character decides, so Latin later in the paragraph leaves it right
            // to left.
            QTest::addRow("%sHebrew, then Latin", name.constData()) << factor << u"שלום abc"_s << true;
            QTest::addRow("%sLatin, then Hebrew", name.constData()) << factor << u"abc שלום"_s << false;
            // Digits are not strong characters, so the Arabic after them decides. With nothing
            // strong at all, as in the next row, the paragraph runs left to right.
            QTest::addRow("%sdigits, then Arabic", name.constData()) << factor << u"123 مرحبا"_s << true;
            QTest::addRow("%sno strong character", name.constData()) << factor << u"123 456."_s << false;
        }
    }
    void paragraphsRunInTheirOwnDirection()
    {
        QFETCH(qreal, factor);
        QFETCH(QString, paragraph);
        QFETCH(bool, rightToLeft);
        // The paragraph under test is the second block, after an English one, so a direction taken
        // from the first block would show.
        const Area shown(u"First line.\n"_s + paragraph, factor);
        shown.boundsOf(1);
        const QTextLine line = shown.block(1).layout()->lineAt(0);
        const QRectF text = line.naturalTextRect();
        // The gap between the text itself and the edge it should start from: the line's right edge
        // for right to left, its left edge otherwise. naturalTextRect() covers only the text,
        // while width() is that of the whole line.
        const qreal edge = rightToLeft ? text.right() - (line.x() + line.width()) : text.left() - line.x();
        QVERIFY2(qAbs(edge) <= 1, qPrintable(QString::number(edge)));
        const int caret = shown.caretAt(shown.block(1).position()).left();
        QVERIFY2(rightToLeft == (caret > kWidth / 2), qPrintable(QString::number(caret)));
    }

    // A soft-joined block runs in its paragraph's direction, whatever its own text starts with,
    // and follows the paragraph when its direction flips.
    void aSoftJoinedBlockKeepsItsParagraphsDirection()
    {
        const Area shown(QString(), 1.0);
        QTextDocument *document = shown.area->document();
        QString hebrew;
        // Grown until it is at least kSoftJoinLength long, so that the scan appended next is
        // soft-joined to it and does not start a paragraph. The two checks after it make sure of
        // that.
        while (hebrew.size() < scanned_text::kSoftJoinLength)
            hebrew += u"שלום עולם "_s;
        scanned_text::load(document, hebrew);
        scanned_text::append(document, u"English scan."_s);
        QCOMPARE(document->blockCount(), 2);
        QVERIFY(shown.block(1).blockFormat().boolProperty(scanned_text::kSoftJoinProperty));
        const auto x = [&](int offsetInBlock) {
            return shown.caretAt(shown.block(1).position() + offsetInBlock).left();
        };
        // Offset 12, just before the full stop. It has no direction of its own and, at the end of
        // the block, takes that of the paragraph, so its place shows which way the block runs.
        const int fullStop = int(QStringView(u"English scan").size());
        // Right to left: the Latin run ends on its right, the full stop after it on the left.
        shown.boundsOf(1);
        QVERIFY2(x(0) > kWidth / 2, "the soft-joined block is not flush right");
        // Compared with x(1), which lies inside the Latin run, because a caret at offset 0 stands
        // at the paragraph's edge and not at the run's left end.
        QVERIFY(x(fullStop) < x(1));

        QTextCursor start(document);
        // The first strong character of the paragraph is now Latin, so its direction flips. Block
        // 1 was not edited and still has to be laid out anew.
        start.insertText(u"Latin "_s);
        shown.boundsOf(1);
        QVERIFY2(x(0) < kWidth / 2, "the soft-joined block did not follow its paragraph");
        QVERIFY(x(fullStop) > x(1));
    }

    void editsKeepTheSpacing_data()
    {
        QTest::addColumn<qreal>("factor");
        QTest::addColumn<QString>("keys"); // '\n' a Return, '\b' a Backspace
        for (const qreal factor : {1.5, 2.0}) {
            const QByteArray name = QByteArray::number(factor, 'f', 1);
            QTest::addRow("%s, typing", name.constData()) << factor << u"abc"_s;
            QTest::addRow("%s, typing another line's worth", name.constData()) << factor << QString(40, u'w');
            QTest::addRow("%s, a new paragraph", name.constData()) << factor << u"ab\ncd"_s;
            // The caret starts at the beginning of a paragraph, so Backspace removes the break
            // before it.
            QTest::addRow("%s, joining two paragraphs", name.constData()) << factor << u"\b"_s;
        }
    }
    void editsKeepTheSpacing()
    {
        QFETCH(qreal, factor);
        QFETCH(QString, keys);
        constexpr int kBlocks = 400;
        const Area spaced(paragraphs(kBlocks), factor);
        // The middle of a long document: there are blocks before the edit and many after it whose
        // places have to move along.
        QTextCursor cursor(spaced.block(kBlocks / 2));
        spaced.area->setTextCursor(cursor);
        spaced.area->setFocus();
        for (const QChar key : keys) {
            if (key == u'\n')
                QTest::keyClick(spaced.area.get(), Qt::Key_Return);
            else if (key == u'\b')
                QTest::keyClick(spaced.area.get(), Qt::Key_Backspace);
            else
                QTest::keyClicks(spaced.area.get(), QString(key));
        }
        QCoreApplication::processEvents();
        QVERIFY(spaced.area->viewport()->rect().contains(spaced.area->cursorRect().center()));
        // A whole number of pixels, so the distances below are compared exactly.
        const int step = qRound(factor * plainStep());
        // The caret's paragraph and the one after it at the top of the view, each line and from
        // one to the next.
        const int edited = spaced.area->textCursor().block().blockNumber();
        // The block number was read after the keys, since a Return moves the caret to block 201
        // and a Backspace to 199. firstLineNumber() counts lines in the document, the unit of the
        // scroll bar, so this puts the paragraph at the top.
        spaced.area->verticalScrollBar()->setValue(spaced.block(edited).firstLineNumber());
        for (int number = edited; number < edited + 2; ++number) {
            const int lines = spaced.lineCount(number);
            for (int line = 1; line < lines; ++line)
                QCOMPARE(spaced.lineTop(number, line) - spaced.lineTop(number, line - 1), step);
            // The last line of a paragraph keeps the same step to the next one, with no extra gap
            // between paragraphs.
            QCOMPARE(spaced.lineTop(number + 1, 0) - spaced.lineTop(number, lines - 1), step);
        }
        // And far below, where the view goes at the end.
        spaced.area->moveCursor(QTextCursor::End);
        const int lastBlock = spaced.area->document()->blockCount() - 1;
        // Both lines are in the last two blocks, hundreds of lines below the edit, so an error
        // that adds up on the way or a part left at the old spacing would show here.
        QCOMPARE(spaced.lineTop(lastBlock, 0) - spaced.lineTop(lastBlock - 1, spaced.lineCount(lastBlock - 1) - 1),
                 step);
    }
};

QTEST_MAIN(TestSpacedTextLayout)
#include "test_spaced_text_layout.moc"
