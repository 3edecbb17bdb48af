#pragma once

#include <QString>
#include <QStringView>

class QTextDocument;

namespace scrivio::speech_pieces {

// A long text is handed to the speech engine a piece at a time: one sentence or a few, so that
// speech starts as soon at ten megabytes as at two kilobytes and no call carries the whole text.
// A piece ends at a sentence end once it has at least kTargetLength characters, and never holds
// more than kMaxLength.
constexpr qsizetype kTargetLength = 600;
constexpr qsizetype kMaxLength = 1500;

// How many characters of window, the text that follows a piece's start, the piece takes.
// isRest says that the window runs to the end of what is read. A piece ends at a line break
// or after a sentence's terminator (with its closing quotes and brackets) that a space, the end
// of what is read or a full-width terminator follows; failing any within kMaxLength, after the
// last space; failing that, at kMaxLength, never between the halves of a surrogate pair.
// At least 1 for a window that is not empty.
qsizetype pieceLength(QStringView window, bool isRest);

// A piece of the document as it is spoken: between two document positions, its text as
// scanned_text::text gives it and that text's offset in the whole text.
struct Piece {
    int from = 0;
    int to = 0;
    int textOffset = 0;
    QString text;

    // Nothing in it to say: empty or blanks only.
    bool isBlank() const { return text.trimmed().isEmpty(); }
};

// The piece of document that starts at position from and ends at end or before, read from the
// paragraphs it covers only.
Piece pieceAt(const QTextDocument *document, int from, int end);

} // namespace scrivio::speech_pieces
