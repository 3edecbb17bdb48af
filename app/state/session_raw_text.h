#pragma once

#include <QString>
#include <QStringView>

class QTextCursor;
class QTextDocument;

namespace scrivio::session_raw_text {

// The document's characters as they are, paragraph by paragraph, so that a saved session and the
// changes journalled since come back with the same paragraphs and soft joins, at the same
// positions: a paragraph break is "\n" before a real paragraph and U+2029 before a soft-joined
// one. Neither is ever a character inside a paragraph (inserting either starts a new one).
inline constexpr QChar kHardBreak = u'\n';
inline constexpr QChar kSoftBreak = QChar::ParagraphSeparator;

// The raw text between two document positions (to < 0: the end, without the final paragraph
// separator): the cost is that of the range, not of the document.
QString rawText(const QTextDocument *document, int from = 0, int to = -1);

// Inserts raw text at the cursor, a paragraph break of either kind as a new paragraph of that kind.
void insertRaw(QTextCursor &cursor, QStringView raw);

// One change of the document: `removed` characters at `position` replaced by `inserted` (raw).
struct Edit {
    qsizetype position = 0;
    qsizetype removed = 0;
    QString inserted;
};

// Applies a change to the document in document positions; false when it does not fit in it.
bool apply(QTextCursor &cursor, const Edit &edit);
// The same on raw text.
bool apply(QString &raw, const Edit &edit);

// The text the user sees in raw text, as scanned_text::text reads it from the document: soft
// joins left out, line and paragraph breaks as "\n".
QString userText(QStringView raw);

// The document's text in the paragraphs scanned_text::load makes of it, as raw text, in one
// pass with no other copy: what a session file no journal follows holds, so that a new run gets
// paragraphs of bounded length.
QString loadedRawText(const QTextDocument *document);

} // namespace scrivio::session_raw_text
