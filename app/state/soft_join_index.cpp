#include "soft_join_index.h"

#include "scanned_text_document.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace scrivio::scanned_text {

namespace {

// The first paragraph is never joined to one before it, whatever its format says.
bool isSoftJoin(const QTextBlock &block)
{
    return block.position() > 0 && block.blockFormat().boolProperty(kSoftJoinProperty);
}

} // namespace

SoftJoinIndex *SoftJoinIndex::of(const QTextDocument *document)
{
    if (auto *index = document->findChild<SoftJoinIndex *>(QString(), Qt::FindDirectChildrenOnly))
        return index;
    // A cache of what the document holds: made for a const document as well.
    return new SoftJoinIndex(const_cast<QTextDocument *>(document));
}

SoftJoinIndex::SoftJoinIndex(QTextDocument *document)
    : QObject(document)
    , m_document(document)
{
    rebuild();
    connect(document, &QTextDocument::contentsChange, this, &SoftJoinIndex::update);
}

void SoftJoinIndex::rebuild()
{
    m_starts.clear();
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        if (isSoftJoin(block))
            m_starts.push_back(block.position());
    }
    m_characterCount = m_document->characterCount();
}

void SoftJoinIndex::update(int position, int removed, int added)
{
    const int count = m_document->characterCount();
    if (count - m_characterCount != added - removed) {
        rebuild();
        return;
    }
    m_characterCount = count;
    // The paragraphs the change touched, from the one it starts in to the one after its end,
    // are read anew; those after them only move.
    const QTextBlock first = m_document->findBlock(position);
    const int from = first.isValid() ? first.position() : position;
    const auto begin = std::lower_bound(m_starts.begin(), m_starts.end(), from);
    const auto end = std::upper_bound(begin, m_starts.end(), position + removed + 1);
    const auto at = m_starts.erase(begin, end);
    std::for_each(at, m_starts.end(), [delta = added - removed](int &start) { start += delta; });
    std::vector<int> touched;
    for (QTextBlock block = first; block.isValid() && block.position() <= position + added + 1; block = block.next()) {
        if (isSoftJoin(block))
            touched.push_back(block.position());
    }
    m_starts.insert(at, touched.cbegin(), touched.cend());
}

void SoftJoinIndex::catchUp()
{
    if (m_document->characterCount() != m_characterCount)
        rebuild();
}

int SoftJoinIndex::joinsUpTo(int position)
{
    catchUp();
    return static_cast<int>(std::upper_bound(m_starts.cbegin(), m_starts.cend(), position) - m_starts.cbegin());
}

int SoftJoinIndex::documentPosition(int textOffset)
{
    catchUp();
    // The soft-joined paragraph j (from 0) starts at text offset m_starts[j] - (j + 1), past
    // its own separator and those before it; the character at textOffset lies after all
    // those starting at or before it.
    int joins = 0;
    auto low = m_starts.cbegin();
    auto high = m_starts.cend();
    while (low != high) {
        const auto middle = low + (high - low) / 2;
        if (*middle - static_cast<int>(middle - m_starts.cbegin()) - 1 <= textOffset) {
            low = middle + 1;
            joins = static_cast<int>(low - m_starts.cbegin());
        } else {
            high = middle;
        }
    }
    return textOffset + joins;
}

int SoftJoinIndex::joinCount()
{
    catchUp();
    return static_cast<int>(m_starts.size());
}

} // namespace scrivio::scanned_text
