/*
 * Cuts the next piece to be spoken out of a document. pieceAt reads a bounded window of text from
 * a position, pieceLength decides how many of its characters to take, and the result is turned
 * back into document positions. The piece's end is where a caller can start the next one.
 */
#include "speech_pieces.h"

#include "state/scanned_text_document.h"

#include <QTextDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace scrivio::speech_pieces {

namespace {

bool isFullWidthTerminator(QChar c)
{
    return c == u'。' || c == u'？' || c == u'！';
}

bool isTerminator(QChar c)
{
    return c == u'.' || c == u'?' || c == u'!' || isFullWidthTerminator(c);
}

bool isCloser(QChar c)
{
    static const QString closers = u"\"')]}”’»」』）】》〉"_s;
    return closers.contains(c);
}

} // namespace

qsizetype pieceLength(QStringView window, bool isRest)
{
    const qsizetype size = window.size();
    if (isRest && size <= kMaxLength)
        return size;
    const qsizetype limit = std::min(size, kMaxLength);
    qsizetype lastEnd = 0;   // the last sentence end found
    qsizetype lastSpace = 0; // just after the last space found
    qsizetype i = 0;
    while (i < limit) {
        const QChar c = window.at(i);
        if (c == u'\n') {
            lastEnd = ++i;
        } else if (isTerminator(c)) {
            bool fullWidth = false;
            // The run may go past limit, so that "?!" or an ellipsis is seen whole; the i <= limit
            // test below then rejects an end that lies too far. The call stands before || so that
            // i++ is always evaluated.
            while (i < size && isTerminator(window.at(i)))
                fullWidth = isFullWidthTerminator(window.at(i++)) || fullWidth;
            while (i < size && isCloser(window.at(i)))
                ++i;
            // The dot in "3.14" is no end, since a digit follows. A terminator that closes a
            // window with more text after it does not count either, as what follows is unknown,
            // unless it is full-width.
            if (i <= limit && (fullWidth || (i == size && isRest) || (i < size && window.at(i).isSpace())))
                lastEnd = i;
        } else {
            if (c.isSpace())
                lastSpace = i + 1;
            ++i;
        }
        if (lastEnd >= kTargetLength)
            return lastEnd;
    }
    if (lastEnd > 0)
        return lastEnd;
    if (lastSpace > 0)
        return lastSpace;
    // limit > 1 keeps the result at 1 or more, so that a caller stepping from piece to piece moves
    // on.
    if (limit < size && window.at(limit - 1).isHighSurrogate() && window.at(limit).isLowSurrogate() && limit > 1)
        return limit - 1;
    return limit;
}

Piece pieceAt(const QTextDocument *document, int from, int end)
{
    Piece piece;
    piece.from = from;
    piece.textOffset = scanned_text::textOffset(document, from);
    // A window of kMaxLength + 1 positions holds at most that many characters, and shows what
    // follows a piece of the greatest length.
    const int windowEnd = int(std::min<qsizetype>(end, qsizetype{from} + kMaxLength + 1));
    const QString window = scanned_text::text(document, from, windowEnd);
    const qsizetype length = pieceLength(window, windowEnd >= end);
    piece.text = window.left(length);
    // A soft join takes up a document position but no character, so from + length could fall
    // short; the end is found through the text offset instead.
    piece.to = length == window.size()
        ? windowEnd
        : std::min(end, scanned_text::documentPosition(document, piece.textOffset + int(length)));
    return piece;
}

} // namespace scrivio::speech_pieces
