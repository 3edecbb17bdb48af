#include "spaced_text_layout.h"

#include "state/paragraph_directions.h"

#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace scrivio {

namespace {

// How far the plain layout moves down for a line: its height, less a negative leading.
qreal plainStep(const QTextLine &line)
{
    return line.height() + (line.leading() < 0 ? std::ceil(line.leading()) : 0);
}

// A line's slot and the text's place in it, in whole pixels so that the text stays sharp.
struct Slot {
    qreal height;
    qreal textTop;
};

Slot slotOf(const QTextLine &line, qreal factor)
{
    const qreal step = plainStep(line);
    const qreal height = std::round(step * factor);
    return {height, std::floor((height - step) / 2)};
}

} // namespace

SpacedTextLayout::SpacedTextLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
{
}

void SpacedTextLayout::setLineSpacing(qreal factor)
{
    factor = qBound(kMinimumSpacing, factor, kMaximumSpacing);
    if (factor == m_factor)
        return;
    m_factor = factor;
    // What the plain layout does for a new width: every block is laid out again on demand.
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        block.clearLayout();
        block.setLineCount(block.isVisible() ? 1 : 0);
    }
    emit documentSizeChanged(documentSize());
    requestUpdate();
}

QRectF SpacedTextLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (!block.isValid())
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    ensureBlockLayout(block);
    orient(block);
    if (!spaced())
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    QTextLayout *layout = block.layout();
    spaceLines(layout);
    QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    if (!block.isVisible() || layout->lineCount() == 0)
        return rect;
    // Down to the bottom of the last slot, below the text.
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    const Slot slot = slotOf(last, m_factor);
    qreal bottom = last.y() - slot.textTop + slot.height;
    if (!block.next().isValid())
        bottom += document()->documentMargin();
    rect.setHeight(bottom);
    return rect;
}

void SpacedTextLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    paragraph_directions::update(document(), from, charsRemoved, charsAdded);
    if (!spaced())
        return;
    // The plain layout has laid out again, without the room, what it keeps laid out of the
    // changed blocks; the rest it cleared, and those are spaced when they are laid out.
    const int last = qMin(from + charsRemoved + charsAdded, document()->characterCount()) - 1;
    const QTextBlock end = document()->findBlock(qMax(0, last));
    for (QTextBlock block = document()->findBlock(from); block.isValid(); block = block.next()) {
        spaceLines(block.layout());
        if (block == end)
            break;
    }
}

void SpacedTextLayout::orient(const QTextBlock &block) const
{
    QTextLayout *layout = block.layout();
    const Qt::LayoutDirection direction = paragraph_directions::of(block);
    QTextOption option = layout->textOption();
    if (option.textDirection() == direction)
        return;
    // The plain layout gives every block the document's option: an automatic direction and the
    // left edge. The direction and the alignment are read when lines are drawn, hit or given a
    // caret, so the lines keep their breaks.
    option.setTextDirection(direction);
    option.setAlignment(QStyle::visualAlignment(direction, document()->defaultTextOption().alignment()));
    layout->setTextOption(option);
}

void SpacedTextLayout::spaceLines(QTextLayout *layout) const
{
    const int count = layout->lineCount();
    if (count == 0)
        return;
    // Placed already when the first two lines sit in their slots: the plain layout puts the
    // first at the top and the second right below it.
    QTextLine first = layout->lineAt(0);
    const Slot firstSlot = slotOf(first, m_factor);
    const bool firstPlaced = first.y() == firstSlot.textTop;
    if (firstPlaced
        && (count == 1 || layout->lineAt(1).y() == firstSlot.height + slotOf(layout->lineAt(1), m_factor).textTop))
        return;
    qreal top = 0;
    for (int i = 0; i < count; ++i) {
        QTextLine line = layout->lineAt(i);
        const Slot slot = slotOf(line, m_factor);
        line.setPosition(QPointF(line.x(), top + slot.textTop));
        top += slot.height;
    }
}

} // namespace scrivio
