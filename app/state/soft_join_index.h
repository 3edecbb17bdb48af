#pragma once

#include <QObject>

#include <vector>

class QTextDocument;

namespace scrivio::scanned_text {

// Where the soft joins of a scanned-text document are (scanned_text_document.h), kept up to
// date with each change from the paragraphs it touched: maps between document positions and
// offsets in the text, and gives the text's length, without a walk through the paragraphs.
class SoftJoinIndex : public QObject {
    Q_OBJECT
public:
    // The document's index, made on its first use; a child of the document, gone with it.
    static SoftJoinIndex *of(const QTextDocument *document);

    // How many soft joins there are at or before position: a soft-joined paragraph starting
    // there counts, its separator before it does not.
    int joinsUpTo(int position);
    // The document position of the character at textOffset (scanned_text::documentPosition).
    int documentPosition(int textOffset);
    int joinCount();

private:
    explicit SoftJoinIndex(QTextDocument *document);
    void rebuild();
    void update(int position, int removed, int added);
    // A change not yet seen (a query within an edit block): the index is made anew.
    void catchUp();

    QTextDocument *m_document;
    std::vector<int> m_starts; // positions of the soft-joined paragraphs, ascending
    int m_characterCount = 0;
};

} // namespace scrivio::scanned_text
