#pragma once

#include <QAccessibleWidget>

namespace scrivio {

class ScannedTextArea;

// What assistive technology reads of the scanned text area: the text itself, as the model's
// text() gives it. Qt's own interface for a QPlainTextEdit reads the document paragraph by
// paragraph with a line break between them, so the model's soft joins (its own paragraph
// splits, which are no characters of the text) would be read as line breaks, at places that
// move from one run to the next. Offsets here are offsets of text(); caret, selection, the
// character, word, sentence, line (as laid out) and paragraph at an offset are found in the
// document as Qt's interface finds them, then given as offsets of the text. Edits go through
// the text area, and so into its undo history.
class ScannedTextAccessible : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
public:
    explicit ScannedTextAccessible(QWidget *widget);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    ScannedTextArea *area() const;
    int position(int offset) const; // the document position of a text offset
    int offset(int position) const; // the text offset of a document position
    // The text offsets of the piece of the given kind around a text offset.
    std::pair<int, int> boundaries(int offset, QAccessible::TextBoundaryType boundaryType) const;
    void select(int startOffset, int endOffset);
};

} // namespace scrivio
