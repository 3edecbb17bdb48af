#include "paragraph_directions.h"

#include "state/scanned_text_document.h"
#include "utils/text_direction.h"

#include <QTextBlock>
#include <QTextDocument>

#include <vector>

namespace scrivio::paragraph_directions {

namespace {

// The user state of a block whose direction is known; any other value (Qt's -1) is not known.
constexpr int kLeftToRight = 1;
constexpr int kRightToLeft = 2;

bool known(const QTextBlock &block)
{
    return block.userState() == kLeftToRight || block.userState() == kRightToLeft;
}

Qt::LayoutDirection stored(const QTextBlock &block)
{
    return block.userState() == kRightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

void store(QTextBlock block, Qt::LayoutDirection direction)
{
    block.setUserState(direction == Qt::RightToLeft ? kRightToLeft : kLeftToRight);
}

bool softJoined(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(scanned_text::kSoftJoinProperty) && block.previous().isValid();
}

// The direction of a block's own text, as the start of a paragraph.
Qt::LayoutDirection ownDirection(const QTextBlock &block)
{
    return firstStrongDirection(block.text()).value_or(Qt::LeftToRight);
}

// The direction a block takes from what comes before it: its own at a paragraph's start, the
// block before's in a soft-joined one.
Qt::LayoutDirection taken(const QTextBlock &block)
{
    return softJoined(block) ? of(block.previous()) : ownDirection(block);
}

} // namespace

Qt::LayoutDirection of(const QTextBlock &block)
{
    if (!block.isValid())
        return Qt::LeftToRight;
    if (known(block))
        return stored(block);
    // Back to the first block that knows or starts the paragraph, then forward, storing.
    std::vector<QTextBlock> unknown{block};
    while (!known(unknown.back()) && softJoined(unknown.back()))
        unknown.push_back(unknown.back().previous());
    const Qt::LayoutDirection direction = known(unknown.back()) ? stored(unknown.back()) : ownDirection(unknown.back());
    for (const QTextBlock &each : unknown)
        store(each, direction);
    return direction;
}

void update(QTextDocument *document, int from, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved);
    QTextBlock block = document->findBlock(from);
    const QTextBlock last = document->findBlock(from + charsAdded);
    while (block.isValid()) {
        const Qt::LayoutDirection direction = taken(block);
        const bool changed = !known(block) || stored(block) != direction;
        store(block, direction);
        const bool pastChange = block.blockNumber() >= last.blockNumber();
        block = block.next();
        // Past the change, only the soft-joined blocks of a paragraph that flipped follow it.
        if (pastChange && (!changed || !block.isValid() || !softJoined(block)))
            break;
    }
}

} // namespace scrivio::paragraph_directions
