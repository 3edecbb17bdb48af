#pragma once

#include <Qt>

class QTextBlock;
class QTextDocument;

namespace scrivio::paragraph_directions {

// The direction each paragraph of a scanned-text document is laid out in: that of its first
// strong character (left to right when it has none), a soft-joined block taking its
// paragraph's (scanned_text_document.h). Kept in the blocks' user state, so that a block of a
// long paragraph finds its direction without a walk back to the paragraph's start.

// The direction of the paragraph block belongs to.
Qt::LayoutDirection of(const QTextBlock &block);

// The document changed (QTextDocument::contentsChange): the blocks it touched take their
// direction again and, where a paragraph's direction flipped, its soft-joined blocks follow.
void update(QTextDocument *document, int from, int charsRemoved, int charsAdded);

} // namespace scrivio::paragraph_directions
