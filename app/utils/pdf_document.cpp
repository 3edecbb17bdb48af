#include "pdf_document.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace scrivio {

std::optional<QString> writePdf(QIODevice &device, QFont font, const QStringList &paragraphs)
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

    QTextCursor cursor(&document);
    QTextCharFormat text;
    text.setFont(font);
    text.setForeground(Qt::black);
    QTextBlockFormat paragraph;
    paragraph.setTopMargin(0);
    paragraph.setBottomMargin(0);
    cursor.setBlockFormat(paragraph);
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(paragraph, text);
        cursor.insertText(paragraphs.at(i), text);
    }

    const int pages = document.pageCount();
    if (pages > PdfLayout::kMaxPages)
        return u"the text needs %1 pages, at most %2 are allowed"_s.arg(pages).arg(PdfLayout::kMaxPages);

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
        return u"cannot start the PDF"_s;
    painter.setPen(Qt::black);
    for (int index = 0; index < pages; ++index) {
        if (index > 0)
            writer.newPage();
        const QPointF pageOrigin(0, index * page.height());
        for (const PlacedLine &placed : std::as_const(linesOfPage[index]))
            placed.line.draw(&painter, placed.blockPosition - pageOrigin);
    }
    if (!painter.end())
        return u"cannot finish the PDF"_s;
    if (device.write(pdf.data()) != pdf.data().size())
        return device.errorString();
    return std::nullopt;
}

} // namespace scrivio
