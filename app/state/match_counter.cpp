/*
 * Counts a document's matches bit by bit on a zero timer. start() resets the counters, and each
 * tick of countSlice() goes on from m_next until no block is left, then emits counted(). A
 * cancelled count, or one without a document or needle, ends without that signal.
 */
#include "match_counter.h"

#include "text_find.h"

#include <QElapsedTimer>
#include <QTextBlock>

namespace scrivio {

MatchCounter::MatchCounter(QObject *parent)
    : QObject(parent)
{
    m_slice.setInterval(0);
    connect(&m_slice, &QTimer::timeout, this, &MatchCounter::countSlice);
}

void MatchCounter::start(const QTextDocument *document, const QString &needle, Qt::CaseSensitivity cs, int current)
{
    m_document = document;
    m_needle = scanned_text::findable(needle);
    m_cs = cs;
    m_current = current;
    m_next = 0;
    m_total = 0;
    m_before = 0;
    m_slice.start();
}

void MatchCounter::cancel()
{
    m_slice.stop();
}

void MatchCounter::countSlice()
{
    if (!m_document || m_needle.isEmpty()) {
        m_slice.stop();
        return;
    }
    QElapsedTimer spent;
    spent.start();
    // Found from a position, not kept as a block between slices: the text may change meanwhile.
    QTextBlock block = m_document->findBlock(m_next);
    for (; block.isValid() && spent.elapsed() < kSliceMilliseconds; block = block.next()) {
        m_next = scanned_text::forEachMatchIn(block, m_needle, m_next, m_cs, [this](int start, int) {
            ++m_total;
            if (m_current >= 0 && start < m_current)
                ++m_before;
        });
        // Steps to the next block even when the last match ended earlier, so a new slice does not
        // search this one again.
        m_next = qMax(m_next, block.position() + block.length());
    }
    if (block.isValid())
        return;
    m_slice.stop();
    // With 3 of 10 matches before the shown one this gives 4; qMin holds it at the total when
    // every match starts before m_current.
    const int current = m_current < 0 || m_total == 0 ? 0 : qMin(m_before + 1, m_total);
    emit counted(current, m_total);
}

} // namespace scrivio
