#include "spoken_word_mark.h"

#include "state/scanned_text_document.h"
#include "theme/app_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace scrivio {

namespace {

// Tells the mark from the other extra selections of the area.
constexpr int kSpokenWordMarkProperty = QTextFormat::UserProperty + 2;

bool endsSentence(QChar c)
{
    return c == u'.' || c == u'?' || c == u'!' || c == u'\u3002' || c == u'\uFF1F' || c == u'\uFF01';
}

// The sentence of the paragraph that holds word: from after the sentence end before it (and
// the spaces after that) to its own sentence end, or the paragraph's ends.
QTextCursor sentenceAround(const QTextCursor &word)
{
    const QTextBlock block = word.document()->findBlock(word.selectionStart());
    const QString text = block.text();
    const int from = word.selectionStart() - block.position();
    int start = from;
    while (start > 0 && !endsSentence(text.at(start - 1)))
        --start;
    while (start < from && text.at(start).isSpace())
        ++start;
    int end = qMax(from, word.selectionEnd() - block.position());
    // A word that ends its sentence ("short.") ends the sentence there.
    if (end == from || !endsSentence(text.at(end - 1))) {
        while (end < text.size() && !endsSentence(text.at(end)))
            ++end;
        end = qMin(int(text.size()), end + 1);
    }
    QTextCursor sentence(word.document());
    sentence.setPosition(block.position() + start);
    sentence.setPosition(block.position() + end, QTextCursor::KeepAnchor);
    return sentence;
}

} // namespace

SpokenWordMark::SpokenWordMark(QPlainTextEdit *area)
    : QObject(area)
    , m_area(area)
{
    // A mark shown while another theme comes is shown again in its colours.
    followTheme(area, [this] {
        const QTextCursor word = markedWord();
        if (!word.isNull())
            setMark(word);
    });
}

void SpokenWordMark::show(int start, int end, const QString &word)
{
    const QTextDocument *document = m_area->document();
    if (start < 0 || end <= start) {
        clear();
        return;
    }
    // From the word's first character to just after its last one: a word ending where a
    // soft join follows ends before the paragraph's separator.
    const int from = scanned_text::documentPosition(document, start);
    const int to = qMin(scanned_text::documentPosition(document, end - 1) + 1, document->characterCount() - 1);
    if (scanned_text::text(document, from, to) != word) {
        clear();
        return;
    }
    QTextCursor range(m_area->document());
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    setMark(range);
    scrollIntoView(from);
}

void SpokenWordMark::clear()
{
    setMark(QTextCursor());
}

void SpokenWordMark::keepInView()
{
    const QTextCursor word = markedWord();
    if (!word.isNull())
        scrollIntoView(word.selectionStart());
}

QTextCursor SpokenWordMark::markedWord() const
{
    // The word's mark is the last of the marks.
    const auto selections = m_area->extraSelections();
    for (auto selection = selections.crbegin(); selection != selections.crend(); ++selection) {
        if (selection->format.hasProperty(kSpokenWordMarkProperty))
            return selection->cursor;
    }
    return {};
}

void SpokenWordMark::setSentenceShown(bool shown)
{
    m_sentenceShown = shown;
}

void SpokenWordMark::setMark(const QTextCursor &range)
{
    QList<QTextEdit::ExtraSelection> selections = m_area->extraSelections();
    const auto removed = selections.removeIf([](const QTextEdit::ExtraSelection &selection) {
        return selection.format.hasProperty(kSpokenWordMarkProperty);
    });
    if (range.isNull() && removed == 0)
        return; // nothing to repaint
    if (!range.isNull() && m_sentenceShown) {
        // Before the word's mark: the word is drawn over it.
        QTextEdit::ExtraSelection sentence;
        sentence.cursor = sentenceAround(range);
        sentence.format.setBackground(spokenSentenceMarkColor());
        sentence.format.setProperty(kSpokenWordMarkProperty, true);
        selections.append(sentence);
    }
    if (!range.isNull()) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = range;
        mark.format.setBackground(spokenWordMarkColor());
        mark.format.setForeground(spokenWordTextColor());
        mark.format.setProperty(kSpokenWordMarkProperty, true);
        selections.append(mark);
    }
    m_area->setExtraSelections(selections);
}

void SpokenWordMark::scrollIntoView(int position)
{
    // Never through the text cursor: a screen reader would announce the caret moving.
    QTextCursor at(m_area->document());
    at.setPosition(position);
    const QRect word = m_area->cursorRect(at); // lays the word's paragraph out
    const QRect view = m_area->viewport()->rect();
    if (word.top() >= view.top() && word.bottom() <= view.bottom())
        return;
    // The vertical scroll bar counts lines from the top of the document, a paragraph not laid
    // out yet as one line. Counted back from the word's line over paragraphs laid out here,
    // the line a third of the view above it is found again when the view is scrolled there.
    QAbstractTextDocumentLayout *layout = m_area->document()->documentLayout();
    QTextBlock top = at.block();
    const QTextLine wordLine = top.layout()->lineForTextPosition(at.positionInBlock());
    int line = wordLine.isValid() ? wordLine.lineNumber() : 0;
    int above = qMax(1, view.height() / m_area->fontMetrics().lineSpacing()) / 3;
    while (above > line && top.previous().isValid()) {
        above -= line;
        top = top.previous();
        layout->blockBoundingRect(top); // lays the paragraph out
        line = top.lineCount();
    }
    m_area->verticalScrollBar()->setValue(top.firstLineNumber() + qMax(0, line - above));
}

} // namespace scrivio
