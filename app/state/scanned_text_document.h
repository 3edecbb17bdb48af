#pragma once

#include "utils/text_fingerprint.h"

#include <QString>
#include <QTextBlockFormat>

class QTextCursor;
class QTextDocument;

namespace scrivio::scanned_text {

// Scans are joined without a line break, so a long session would be one huge paragraph, and
// Qt lays a paragraph out as a whole on every change. The scanned text is therefore kept in
// paragraphs of bounded length: an append that would grow a long paragraph starts a new
// block marked as a soft join. A soft join is shown as a line break but is no character of
// the text: it is left out of the text read from the document, copied or exported.
constexpr int kSoftJoinProperty = QTextFormat::UserProperty + 1;
// A paragraph at least this long gets the next scan in a new, soft-joined block.
constexpr int kSoftJoinLength = 2000;

// Appends text at the end of the document in one edit; its line breaks (LF, CRLF
// or CR) become real paragraph breaks, never soft joins. Here and wherever text enters the
// document (load, insertLines), controls that must not reach a reader become U+FFFD
// (readable_text::cleaned).
void append(QTextDocument *document, const QString &text);

// Replaces the document's content by text (a saved session), in paragraphs of bounded
// length like appended scans, with no undo history.
void load(QTextDocument *document, const QString &text);

// Where load() cuts a line longer than kSoftJoinLength: the length of its first piece.
qsizetype softJoinCut(QStringView line);

// Empties the document in one edit.
void clear(QTextDocument *document);

// The text between two positions (to < 0: the end) as the user means it: soft joins left
// out, line and paragraph breaks as "\n", every other character as it is.
QString text(const QTextDocument *document, int from = 0, int to = -1);

// The document position of the character at textOffset of text(document): the inverse of
// text(), which leaves soft joins out. An offset at the end of a paragraph gives its line
// break, or after a soft join the next paragraph's first character; one at or past the end
// of the text gives the end of the document. Found through the document's index of soft joins
// (soft_join_index.h), as are the two below.
int documentPosition(const QTextDocument *document, int textOffset);

// The offset in text(document) of the character at a document position: the position less
// the soft joins before it. A soft join's own separator gives the offset of the character
// after it.
int textOffset(const QTextDocument *document, int position);

// The length of text(document), found without building the text.
int textLength(const QTextDocument *document);

// The first `length` characters of text(document) (all of it when shorter), read from the
// first paragraphs only.
QString textStart(const QTextDocument *document, int length);

// What a log line needs of the text between two document positions (to < 0: the end): its
// beginning and its length, neither built whole.
TextFingerprint loggedText(const QTextDocument *document, int from = 0, int to = -1);

// The format for a block the user starts (Enter, pasted lines): never a soft join.
QTextBlockFormat hardBlockFormat(const QTextCursor &cursor);

// Inserts text at the cursor, its line breaks (LF, CRLF or CR) as real paragraph breaks.
void insertLines(QTextCursor &cursor, const QString &text);

// Inserts text typed or pasted by the user at the cursor (replacing the selection) in one
// edit, its line breaks as real ones.
void insertUserText(QTextCursor &cursor, const QString &text);

} // namespace scrivio::scanned_text
