#pragma once

#include <QString>
#include <QTextBlock>
#include <QTextCursor>

class QTextDocument;

namespace scrivio::scanned_text {

// Finding text in a scanned-text document as the user reads it: a match may run on across a
// soft join (scanned_text_document.h), which is no character of the text, but never across a
// line break the user sees. A no-break space matches a space. A search walks the paragraphs
// from where it starts to the match only, one paragraph's text at a time, as
// QTextDocument::find does; the cursor it gives selects the match, a soft join inside included.

// The first match starting at or after the document position from; past the end the search goes
// on from the start of the document up to from. A null cursor when there is none (or needle is
// empty).
QTextCursor findNext(const QTextDocument *document, const QString &needle, int from, Qt::CaseSensitivity cs);

// The last match starting before the document position before; past the start the search goes on
// back from the end of the document down to before.
QTextCursor findPrevious(const QTextDocument *document, const QString &needle, int before, Qt::CaseSensitivity cs);

// needle as the search compares it: no-break spaces as spaces.
QString findable(const QString &needle);

// The text searched for matches starting in block: its own text, then, while the paragraphs after
// it are soft-joined, up to extra characters of theirs; no-break spaces as spaces.
QString searchedText(const QTextBlock &block, int extra);

// The document position of offset in searchedText(block, ...).
int positionIn(const QTextBlock &block, int offset);

// The matches of a findable() needle that start in block, one after another without overlapping,
// the first not before the document position from: calls found(start, end) with the document
// positions of each, and returns the end of the last (from when there is none).
template<class Found>
int forEachMatchIn(const QTextBlock &block, const QString &needle, int from, Qt::CaseSensitivity cs, Found found)
{
    if (needle.isEmpty())
        return from;
    const QString text = searchedText(block, int(needle.size()) - 1);
    int end = from;
    for (qsizetype at = text.indexOf(needle, qMax(0, from - block.position()), cs); at >= 0;
         at = text.indexOf(needle, at + needle.size(), cs)) {
        end = positionIn(block, int(at + needle.size()));
        found(block.position() + int(at), end);
    }
    return end;
}

} // namespace scrivio::scanned_text
