/*
 * Presents the scanned text area to assistive technology as editable text. Callers count in
 * offsets into the text that scanned_text::text() gives, while QTextCursor counts in document
 * positions, so values pass through position() on the way in and offset() on the way out. Queries
 * read the area's document and cursor afresh. Selection changes and edits go through select(),
 * which moves the area's real cursor.
 */
#include "scanned_text_accessible.h"

#include "scanned_text_area.h"
#include "state/scanned_text_document.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

namespace scrivio {

namespace {

// Marks a block that continues the paragraph of the block before it. The validity check lets
// callers pass the block after the last one.
bool isSoftJoin(const QTextBlock &block)
{
    return block.isValid() && block.blockFormat().boolProperty(scanned_text::kSoftJoinProperty);
}

} // namespace

ScannedTextAccessible::ScannedTextAccessible(QWidget *widget)
    : QAccessibleWidget(widget, QAccessible::EditableText)
{
}

ScannedTextArea *ScannedTextAccessible::area() const
{
    // The cast is unchecked, so this interface may only be created for a ScannedTextArea.
    return static_cast<ScannedTextArea *>(widget());
}

void *ScannedTextAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The result travels as void*, so each pointer must first be cast to the exact interface asked
    // for; a plain this could carry the wrong address.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State ScannedTextAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !area()->isReadOnly();
    state.readOnly = area()->isReadOnly();
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString ScannedTextAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return scanned_text::text(area()->document());
    return QAccessibleWidget::text(type);
}

int ScannedTextAccessible::position(int offset) const
{
    return scanned_text::documentPosition(area()->document(), offset);
}

int ScannedTextAccessible::offset(int position) const
{
    return scanned_text::textOffset(area()->document(), position);
}

void ScannedTextAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // Both offsets are already 0 here, so an index other than 0, or no selection, reports an empty
    // range.
    const QTextCursor cursor = area()->textCursor();
    if (selectionIndex != 0 || !cursor.hasSelection())
        return;
    *startOffset = offset(cursor.selectionStart());
    *endOffset = offset(cursor.selectionEnd());
}

int ScannedTextAccessible::selectionCount() const
{
    return area()->textCursor().hasSelection() ? 1 : 0;
}

void ScannedTextAccessible::select(int startOffset, int endOffset)
{
    QTextCursor cursor = area()->textCursor();
    // The first move drops any old selection and sets the anchor; the second drags the cursor to
    // endOffset. Equal offsets therefore just place the cursor, which setCursorPosition uses.
    cursor.setPosition(position(startOffset));
    cursor.setPosition(position(endOffset), QTextCursor::KeepAnchor);
    area()->setTextCursor(cursor);
}

void ScannedTextAccessible::addSelection(int startOffset, int endOffset)
{
    select(startOffset, endOffset); // one selection at a time
}

void ScannedTextAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = area()->textCursor();
    // Clearing leaves the cursor where it is and only brings the anchor to it.
    cursor.clearSelection();
    area()->setTextCursor(cursor);
}

void ScannedTextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        select(startOffset, endOffset);
}

int ScannedTextAccessible::cursorPosition() const
{
    return offset(area()->textCursor().position());
}

void ScannedTextAccessible::setCursorPosition(int position)
{
    select(position, position);
}

QString ScannedTextAccessible::text(int startOffset, int endOffset) const
{
    if (endOffset <= startOffset)
        return {};
    return scanned_text::text(area()->document(), position(startOffset), position(endOffset));
}

// Finds the unit of text around an offset and returns its start and its end, the end excluded,
// both as text offsets. An offset outside the text is clamped. The cursor works in document
// positions, which are converted on return; the sentence case returns early because it already
// counts in text offsets.
std::pair<int, int> ScannedTextAccessible::boundaries(int at, QAccessible::TextBoundaryType boundaryType) const
{
    const QTextDocument *document = area()->document();
    const int length = characterCount();
    if (boundaryType == QAccessible::NoBoundary)
        return {0, length};
    // QTextCursor takes only a non-const document; this cursor is moved but never edits.
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    cursor.setPosition(position(qBound(0, at, length)));
    int start = cursor.position();
    int end = start;
    switch (boundaryType) {
    case QAccessible::CharBoundary:
        // At the end of the document the cursor cannot move, so the range comes out empty.
        cursor.movePosition(QTextCursor::NextCharacter);
        end = cursor.position();
        break;
    case QAccessible::WordBoundary:
        cursor.movePosition(QTextCursor::StartOfWord);
        start = cursor.position();
        cursor.movePosition(QTextCursor::EndOfWord);
        end = cursor.position();
        break;
    case QAccessible::LineBoundary: // the line as laid out, as a reader sees it
        cursor.movePosition(QTextCursor::StartOfLine);
        start = cursor.position();
        cursor.movePosition(QTextCursor::EndOfLine);
        end = cursor.position();
        break;
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary: {
        // A paragraph of the text runs over the soft joins inside it.
        QTextBlock first = cursor.block();
        // If blocks B and C are soft joins after A, and D is not, a cursor in B gives a paragraph
        // from A to C.
        while (isSoftJoin(first) && first.previous().isValid())
            first = first.previous();
        QTextBlock last = cursor.block();
        while (isSoftJoin(last.next()))
            last = last.next();
        start = first.position();
        // A block's length includes its closing separator, which the 1 takes off.
        end = last.position() + last.length() - 1;
        if (boundaryType == QAccessible::SentenceBoundary) {
            const int from = offset(start);
            const QString paragraph = text(from, offset(end));
            QTextBoundaryFinder sentences(QTextBoundaryFinder::Sentence, paragraph);
            sentences.setPosition(qBound(0, at - from, int(paragraph.size())));
            int previous = sentences.position();
            // If the paragraph "One. Two." starts at offset 10 and at is 16, the finder stands at
            // 6, inside the second sentence. It steps back to 5, then from 6 forward to 9, giving
            // 15 to 19. At 15 it already stands on a sentence start and must not step back.
            if (!(sentences.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
                previous = int(sentences.toPreviousBoundary());
            // The step back moved the finder, so it is put at the offset again before looking
            // forward.
            sentences.setPosition(qBound(0, at - from, int(paragraph.size())));
            const int next = int(sentences.toNextBoundary());
            return {from + qMax(0, previous), next < 0 ? from + int(paragraph.size()) : from + next};
        }
        break;
    }
    case QAccessible::NoBoundary:
        break;
    }
    return {offset(start), offset(end)};
}

QString ScannedTextAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                            int *endOffset) const
{
    const auto [start, end] = boundaries(offset, boundaryType);
    *startOffset = start;
    *endOffset = end;
    return text(start, end);
}

QString ScannedTextAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                int *startOffset, int *endOffset) const
{
    const int start = boundaries(offset, boundaryType).first;
    // Nothing lies before the first unit; -1 for both offsets reports that. Otherwise the
    // character just before this unit picks the one to return: by characters, offset 5 leads to 4.
    if (start <= 0) {
        *startOffset = *endOffset = -1;
        return {};
    }
    return textAtOffset(start - 1, boundaryType, startOffset, endOffset);
}

QString ScannedTextAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                               int *endOffset) const
{
    const int end = boundaries(offset, boundaryType).second;
    // A unit that reaches the end of the text has nothing after it, reported as -1 for both
    // offsets.
    if (end >= characterCount()) {
        *startOffset = *endOffset = -1;
        return {};
    }
    return textAtOffset(end, boundaryType, startOffset, endOffset);
}

int ScannedTextAccessible::characterCount() const
{
    return scanned_text::textLength(area()->document());
}

QRect ScannedTextAccessible::characterRect(int offset) const
{
    QTextCursor cursor(area()->document());
    cursor.setPosition(position(offset));
    QRect rect = area()->cursorRect(cursor);
    const QString character = text(offset, offset + 1);
    // cursorRect gives the caret's rectangle, so the width comes from the character itself. At the
    // end of the text there is none, and the minimum of 1 keeps the rectangle from being empty.
    rect.setWidth(qMax(1, area()->fontMetrics().horizontalAdvance(character)));
    return rect.translated(area()->viewport()->mapToGlobal(QPoint(0, 0)));
}

int ScannedTextAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = area()->viewport()->mapFromGlobal(point);
    // cursorForPosition would give some position even for a point outside, so such points are
    // turned away first.
    if (!area()->viewport()->rect().contains(local))
        return -1;
    return offset(area()->cursorForPosition(local).position());
}

void ScannedTextAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // Scrolling works through the cursor: the range becomes the selection and its end is brought
    // into view.
    select(startIndex, endIndex);
    area()->ensureCursorVisible();
}

QString ScannedTextAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // One plain text in the area's font (the reader's size and family), the same everywhere; in
    // the form Qt's accessibility bridges read: "name:value;", names and values escaped.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    const QFont font = area()->font();
    QString family = font.families().value(0, font.family());
    // The backslash has to come first, or the backslashes added for the other characters would be
    // escaped again. A family named A:B becomes A\:B.
    for (const QChar special : {u'\\', u':', u',', u'=', u';', u'"'})
        family.replace(special, u'\\' + QString(special));
    return QStringLiteral("font-family:\"%1\";font-size:%2pt;").arg(family).arg(qRound(font.pointSizeF()));
}

void ScannedTextAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void ScannedTextAccessible::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void ScannedTextAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    // deleteText and insertText both come through here, so this one check keeps all three from
    // changing a read-only text or its selection.
    if (area()->isReadOnly())
        return;
    select(startOffset, endOffset);
    area()->insertUserText(text);
}

} // namespace scrivio
