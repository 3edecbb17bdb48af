/*
 * Answers Qt's layout calls with empty results and does no work when the document changes or is to
 * be painted.
 */
#include "unlaid_text_layout.h"

namespace scrivio {

UnlaidTextLayout::UnlaidTextLayout(QTextDocument *document)
    : QAbstractTextDocumentLayout(document)
{
}

void UnlaidTextLayout::draw(QPainter *, const PaintContext &)
{
}

int UnlaidTextLayout::hitTest(const QPointF &, Qt::HitTestAccuracy) const
{
    // Qt's answer for a point that meets no text, so no position is given.
    return -1;
}

int UnlaidTextLayout::pageCount() const
{
    return 0;
}

QSizeF UnlaidTextLayout::documentSize() const
{
    return {};
}

QRectF UnlaidTextLayout::frameBoundingRect(QTextFrame *) const
{
    return {};
}

QRectF UnlaidTextLayout::blockBoundingRect(const QTextBlock &) const
{
    return {};
}

void UnlaidTextLayout::documentChanged(int, int, int)
{
}

} // namespace scrivio
