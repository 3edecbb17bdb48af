#include "pdf_document.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

// The text of a paragraph after the first. The blanks it begins with follow the sentence
// before it, and the line break between the two takes their place: the line starts at its
// first visible character. Line breaks among them beyond that one stay, as empty lines.
QString laterParagraph(const QString &paragraph)
{
    qsizetype start = 0;
    qsizetype lineBreaks = 0;
    for (; start < paragraph.size() && paragraph.at(start).isSpace(); ++start) {
        const QChar blank = paragraph.at(start);
        const bool crBeforeLf = blank == u'\r' && start + 1 < paragraph.size() && paragraph.at(start + 1) == u'\n';
        if ((blank == u'\r' && !crBeforeLf) || blank == u'\n' || blank == QChar::LineSeparator
            || blank == QChar::ParagraphSeparator)
            ++lineBreaks;
    }
    return QString(qMax(lineBreaks - 1, qsizetype{0}), u'\n') + paragraph.mid(start);
}

// Whether a font is needed for the character and the font lacks it; controls and other
// characters that are not drawn need none.
bool lacks(const QRawFont &font, char32_t character)
{
    return QChar::isPrint(character) && !font.supportsCharacter(character);
}

// The character at index, and its length in UTF-16.
char32_t characterAt(const QString &text, qsizetype index, qsizetype *length)
{
    const QChar unit = text.at(index);
    if (unit.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(unit, text.at(index + 1));
    }
    *length = 1;
    return unit.unicode();
}

// How many UTF-16 units of text, from index, font has every character of.
qsizetype coveredFrom(const QRawFont &font, const QString &text, qsizetype index, qsizetype end)
{
    qsizetype covered = index;
    qsizetype length = 0;
    while (covered < end && !lacks(font, characterAt(text, covered, &length)))
        covered += length;
    return covered - index;
}

// A font to set text in: the format that sets it, and the font's file to ask what it has.
struct FontChoice {
    QTextCharFormat format;
    QRawFont raw;
};

// Inserts text in the main font, except the characters it lacks: each stretch of those is set
// in the fallback that has the longest run of them from the stretch's start (the first listed
// on a tie), so that they are drawn by a font of ours, not by whatever the system falls back to.
void insertWithFallbacks(QTextCursor &cursor, const QString &text, const FontChoice &main,
                         const QList<FontChoice> &fallbacks)
{
    qsizetype index = 0;
    while (index < text.size()) {
        // A stretch the font has.
        qsizetype end = index;
        qsizetype length = 0;
        while (end < text.size() && !lacks(main.raw, characterAt(text, end, &length)))
            end += length;
        if (end > index) {
            cursor.insertText(text.mid(index, end - index), main.format);
            index = end;
            continue;
        }
        // A stretch it lacks: as much of it as one fallback has, the longest any has.
        while (end < text.size() && lacks(main.raw, characterAt(text, end, &length)))
            end += length;
        const FontChoice *best = &main;
        qsizetype bestRun = 0;
        for (const FontChoice &fallback : fallbacks) {
            if (const qsizetype run = coveredFrom(fallback.raw, text, index, end); run > bestRun) {
                best = &fallback;
                bestRun = run;
            }
        }
        // Not one of them has the character: Qt falls back on its own for it.
        if (bestRun == 0)
            characterAt(text, index, &bestRun);
        cursor.insertText(text.mid(index, bestRun), best->format);
        index += bestRun;
    }
}

// The font at the size of the text, in black.
FontChoice choice(QFont font)
{
    font.setPointSizeF(PdfLayout::kFontPoints);
    FontChoice chosen{QTextCharFormat(), QRawFont::fromFont(font)};
    chosen.format.setFont(font);
    chosen.format.setForeground(Qt::black);
    return chosen;
}

// A long paragraph goes into the document in pieces, the page count checked after each: the
// first this long, each further one as long as all before it, so that the paragraph is laid out
// again only a few times and stops growing soon after it has filled the pages allowed.
constexpr qsizetype kFirstPieceLength = 4096;

// The pages a document needs when only the first added of total UTF-16 units of its text are in
// it: as many more as the rest would fill at the same rate, never fewer than it has. Kept in
// the range of int whatever the text's size.
int estimatedPages(const QTextDocument &document, qsizetype added, qsizetype total)
{
    const double pagesSoFar = document.size().height() / document.pageSize().height();
    const double estimate = std::ceil(pagesSoFar * double(total) / double(qMax(added, qsizetype{1})));
    return int(qBound(double(document.pageCount()), estimate, double(std::numeric_limits<int>::max())));
}

// Adds the paragraphs to the document one after the other until they are all in or it needs
// more than maxPages. Returns the pages it needs: counted when every paragraph is in, else
// estimated for the whole text.
int addParagraphs(QTextDocument &document, const QStringList &paragraphs, const FontChoice &text,
                  const QList<FontChoice> &fallbacks, int maxPages)
{
    qsizetype total = 0;
    for (const QString &paragraph : paragraphs)
        total += paragraph.size();
    QTextCursor cursor(&document);
    QTextBlockFormat paragraph;
    paragraph.setTopMargin(0);
    paragraph.setBottomMargin(0);
    cursor.setBlockFormat(paragraph);
    qsizetype added = 0;
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        const QString paragraphText = i > 0 ? laterParagraph(paragraphs.at(i)) : paragraphs.at(i);
        // Blanks at the very end of the text make no line of their own.
        if (i > 0 && paragraphText.isEmpty()) {
            added += paragraphs.at(i).size();
            continue;
        }
        if (i > 0)
            cursor.insertBlock(paragraph, text.format);
        // The blanks laterParagraph took off count as added.
        const qsizetype skipped = paragraphs.at(i).size() - paragraphText.size();
        for (qsizetype start = 0; start < paragraphText.size();) {
            qsizetype end = qMin(start + qMax(kFirstPieceLength, start), paragraphText.size());
            // A character in two UTF-16 units stays whole.
            if (end < paragraphText.size() && paragraphText.at(end - 1).isHighSurrogate())
                ++end;
            insertWithFallbacks(cursor, paragraphText.mid(start, end - start), text, fallbacks);
            start = end;
            if (start < paragraphText.size() && document.pageCount() > maxPages)
                return estimatedPages(document, added + skipped + start, total);
        }
        added += paragraphs.at(i).size();
        if (i + 1 < paragraphs.size() && document.pageCount() > maxPages)
            return estimatedPages(document, added, total);
    }
    return document.pageCount();
}

} // namespace

std::optional<PdfRefusal> writePdf(QIODevice &device, QFont font, const QStringList &paragraphs,
                                   const QList<QFont> &fallbacks, int maxPages)
{
    // Laid out and counted first, written only when it fits: a refused document leaves the
    // device untouched.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    writer.setCreator(u"Scrivio"_s);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(PdfLayout::kMarginPoints, PdfLayout::kMarginPoints,
                                               PdfLayout::kMarginPoints, PdfLayout::kMarginPoints),
                                     QPageLayout::Point));

    QTextDocument document;
    document.documentLayout()->setPaintDevice(&writer);
    const QRectF page = writer.pageLayout().paintRectPixels(writer.resolution());
    document.setPageSize(page.size());
    document.setDocumentMargin(0);
    font.setPointSizeF(PdfLayout::kFontPoints);
    document.setDefaultFont(font);

    const FontChoice text = choice(font);
    QList<FontChoice> fallbackText;
    for (QFont fallback : fallbacks) {
        // In the weight of the text: a lighter fallback is made bolder, as Qt's own fallback does.
        fallback.setStyleName(QString());
        fallback.setWeight(font.weight());
        fallbackText.append(choice(fallback));
    }
    const int pages = addParagraphs(document, paragraphs, text, fallbackText, maxPages);
    if (pages > maxPages)
        return PdfRefusal{u"the text needs %1 pages, at most %2 are allowed"_s.arg(pages).arg(maxPages), pages};

    // The layout keeps every line on one page, but a paragraph may run over two: each line is
    // drawn on its own page, so none shows up in a margin or twice.
    struct PlacedLine {
        QTextLine line;
        QPointF blockPosition;
    };
    QList<QList<PlacedLine>> linesOfPage(pages);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        const QPointF blockPosition = layout->position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qreal middle = blockPosition.y() + line.y() + line.height() / 2;
            const int index = qBound(0, int(middle / page.height()), pages - 1);
            linesOfPage[index].append({line, blockPosition});
        }
    }

    QPainter painter;
    if (!painter.begin(&writer))
        return PdfRefusal{u"cannot start the PDF"_s};
    painter.setPen(Qt::black);
    for (int index = 0; index < pages; ++index) {
        if (index > 0)
            writer.newPage();
        const QPointF pageOrigin(0, index * page.height());
        for (const PlacedLine &placed : std::as_const(linesOfPage[index]))
            placed.line.draw(&painter, placed.blockPosition - pageOrigin);
    }
    if (!painter.end())
        return PdfRefusal{u"cannot finish the PDF"_s};
    if (device.write(pdf.data()) != pdf.data().size())
        return PdfRefusal{device.errorString()};
    return std::nullopt;
}

} // namespace scrivio
