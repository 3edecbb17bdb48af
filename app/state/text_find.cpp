/*
 * Searches a document block by block, forward or backward, and wraps round once. Each block is
 * searched in its own text plus just enough of the soft-joined blocks after it for a match to run
 * on, and the offset found is then mapped back to document positions for the cursor. Needle and
 * text both have their no-break spaces replaced one for one, so offsets stay valid.
 */
#include "text_find.h"

#include "scanned_text_document.h"

#include <QTextDocument>

namespace scrivio::scanned_text {

namespace {

// The property sits on the later block of a joined pair, so callers ask about next(); after the
// last block that is invalid, hence the isValid() test.
bool softJoined(const QTextBlock &block)
{
    return block.isValid() && block.blockFormat().boolProperty(kSoftJoinProperty);
}

// The characters of a block's own text, without its paragraph separator.
int ownLength(const QTextBlock &block)
{
    return block.length() - 1;
}

QTextCursor selection(const QTextBlock &block, qsizetype at, qsizetype length)
{
    // As QTextDocument::find does: the cursor only selects, the search changes nothing.
    QTextCursor cursor(const_cast<QTextDocument *>(block.document()));
    cursor.setPosition(block.position() + int(at));
    cursor.setPosition(positionIn(block, int(at + length)), QTextCursor::KeepAnchor);
    return cursor;
}

// The first match starting in [from, until).
QTextCursor forward(const QTextDocument *document, const QString &needle, int from, int until, Qt::CaseSensitivity cs)
{
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < until;
         block = block.next()) {
        // One character less than the needle: a match must then start in the block's own text, and
        // one starting in the next block is left to that block. For "cde", the block "abc" joined
        // to "def" is searched as "abcde".
        const QString text = searchedText(block, int(needle.size()) - 1);
        const qsizetype at = text.indexOf(needle, qMax(0, from - block.position()), cs);
        // The first match in the block is enough to test: if it starts at until or later, so do
        // the others.
        if (at >= 0 && block.position() + at < until)
            return selection(block, at, needle.size());
    }
    return {};
}

// The last match starting in [down, before).
QTextCursor backward(const QTextDocument *document, const QString &needle, int before, int down, Qt::CaseSensitivity cs)
{
    if (before <= down)
        return {};
    for (QTextBlock block = document->findBlock(before - 1);
         block.isValid() && block.position() + ownLength(block) >= down; block = block.previous()) {
        const int last = before - 1 - block.position(); // the last start allowed in this block
        const QString text = searchedText(block, int(needle.size()) - 1);
        // The index limits where a match starts, not where it ends, so a match may reach past
        // before. In earlier blocks last lies beyond the text and is cut to its final character.
        const qsizetype at = text.lastIndexOf(needle, qMin<qsizetype>(last, text.size() - 1), cs);
        if (at >= 0 && block.position() + at >= down)
            return selection(block, at, needle.size());
    }
    return {};
}

} // namespace

QString findable(const QString &needle)
{
    QString result = needle;
    result.replace(QChar::Nbsp, u' ');
    return result;
}

QString searchedText(const QTextBlock &block, int extra)
{
    QString text = block.text();
    for (QTextBlock next = block.next(); extra > 0 && softJoined(next); next = next.next()) {
        const QString more = next.text().left(extra);
        text += more;
        extra -= int(more.size());
    }
    text.replace(QChar::Nbsp, u' ');
    return text;
}

int positionIn(const QTextBlock &block, int offset)
{
    QTextBlock in = block;
    // Strictly greater, so an offset at the very end of a block stays there, before the join. With
    // "abc" at position 0 and "def" joined at 4, offset 3 gives 3 and offset 5 gives 4 + 2 = 6.
    while (offset > ownLength(in) && softJoined(in.next())) {
        offset -= ownLength(in);
        in = in.next();
    }
    return in.position() + offset;
}

QTextCursor findNext(const QTextDocument *document, const QString &needle, int from, Qt::CaseSensitivity cs)
{
    const QString findableNeedle = findable(needle);
    if (findableNeedle.isEmpty())
        return {};
    // characterCount() includes the final paragraph separator, so it is at least 1 and end - 1 is
    // the last valid cursor position.
    const int end = document->characterCount();
    from = qBound(0, from, end - 1);
    QTextCursor found = forward(document, findableNeedle, from, end, cs);
    // The second pass covers starts before from only, so a match that begins before from and runs
    // across it is still found.
    return found.isNull() ? forward(document, findableNeedle, 0, from, cs) : found;
}

QTextCursor findPrevious(const QTextDocument *document, const QString &needle, int before, Qt::CaseSensitivity cs)
{
    const QString findableNeedle = findable(needle);
    if (findableNeedle.isEmpty())
        return {};
    const int end = document->characterCount();
    before = qBound(0, before, end);
    QTextCursor found = backward(document, findableNeedle, before, 0, cs);
    return found.isNull() ? backward(document, findableNeedle, end, before, cs) : found;
}

} // namespace scrivio::scanned_text
