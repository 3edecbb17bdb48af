#include "scanned_text_area.h"

#include "accessible_factory.h"
#include "l10n/s.h"
#include "scanned_text_accessible.h"
#include "spaced_text_layout.h"
#include "state/ble_result_provider.h"
#include "state/scanned_text_document.h"
#include "state/scanned_text_history.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

// Keys that may change the text: printable text, and the editing keys and shortcuts.
// Moving keys (arrows, Home, End, pages) and the like pass without the history keeping text.
bool mayEdit(const QKeyEvent *event)
{
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint())
        return true;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    for (const auto key :
         {QKeySequence::Cut, QKeySequence::Paste, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
          QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine}) {
        if (event->matches(key))
            return true;
    }
    return false;
}

// Typing and deleting character by character make one step while they stay together.
ScannedTextHistory::Kind kindOf(const QKeyEvent *event)
{
    const bool deleting = (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        && !(event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier));
    const bool typing = !event->text().isEmpty() && event->text().at(0).isPrint();
    return deleting || typing ? ScannedTextHistory::Kind::typing : ScannedTextHistory::Kind::other;
}

} // namespace

ScannedTextArea::ScannedTextArea(QWidget *parent)
    : QPlainTextEdit(parent)
{
    installAccessibleInterface<ScannedTextArea, ScannedTextAccessible>();
    setTabChangesFocus(true);
}

void ScannedTextArea::bind(BLEResultProvider *result)
{
    m_history = result->history();
    // A plain text edit shows only a document laid out as plain text, line by line: cheap to
    // extend at the end however long the text is. The model comes without a real layout; this
    // one also gives the lines their spacing.
    QTextDocument *model = result->textModel();
    auto *layout = qobject_cast<SpacedTextLayout *>(model->documentLayout());
    if (!layout) {
        layout = new SpacedTextLayout(model);
        model->setDocumentLayout(layout);
    }
    layout->setLineSpacing(m_lineSpacing);
    setDocument(model);
    document()->setUndoRedoEnabled(false); // the history keeps the steps
    connect(result, &BLEResultProvider::changed, this, [this] {
        QTextCursor cursor = textCursor();
        if (cursor.hasSelection()) {
            cursor.clearSelection();
            setTextCursor(cursor);
        }
    });
    connect(result, &BLEResultProvider::scanAboutToBeAppended, this, [this] {
        m_followingScans = textCursor().atEnd() || verticalScrollBar()->value() == verticalScrollBar()->maximum();
    });
    connect(result, &BLEResultProvider::scanAppended, this, [this] {
        if (!m_followingScans)
            return;
        // The caret at the end moved on with the scan.
        if (textCursor().atEnd())
            ensureCursorVisible();
        else
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    });
}

void ScannedTextArea::undoEdit()
{
    if (m_history && !isReadOnly())
        moveCaretTo(m_history->undo());
}

void ScannedTextArea::redoEdit()
{
    if (m_history && !isReadOnly())
        moveCaretTo(m_history->redo());
}

void ScannedTextArea::moveCaretTo(int position)
{
    if (position < 0)
        return;
    QTextCursor cursor(document());
    cursor.setPosition(position);
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool ScannedTextArea::event(QEvent *event)
{
    if (event->type() == QEvent::InputMethod && m_history && !isReadOnly()) {
        const auto edit = m_history->userEdit(textCursor());
        return QPlainTextEdit::event(event);
    }
    return QPlainTextEdit::event(event);
}

bool ScannedTextArea::viewportEvent(QEvent *event)
{
    if (!m_history || isReadOnly())
        return QPlainTextEdit::viewportEvent(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *press = static_cast<QMouseEvent *>(event);
        const int at = cursorForPosition(press->position().toPoint()).position();
        const QTextCursor cursor = textCursor();
        m_pressedInSelection = press->button() == Qt::LeftButton && cursor.hasSelection()
            && at >= cursor.selectionStart() && at <= cursor.selectionEnd();
        break;
    }
    case QEvent::MouseMove:
        // The selection dragged out and moved elsewhere is removed within this event.
        if (m_pressedInSelection && (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)) {
            const auto edit = m_history->userEdit(textCursor());
            return QPlainTextEdit::viewportEvent(event);
        }
        break;
    case QEvent::MouseButtonRelease:
        m_pressedInSelection = false;
        break;
    case QEvent::Drop: {
        // A move within the area removes the selection and inserts at the drop point.
        const int at = cursorForPosition(static_cast<QDropEvent *>(event)->position().toPoint()).position();
        QTextCursor around = textCursor();
        const int from = qMin(at, around.selectionStart());
        const int to = qMax(at, around.selectionEnd());
        around.setPosition(from);
        around.setPosition(to, QTextCursor::KeepAnchor);
        const auto edit = m_history->userEdit(around);
        return QPlainTextEdit::viewportEvent(event);
    }
    default:
        break;
    }
    return QPlainTextEdit::viewportEvent(event);
}

void ScannedTextArea::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Undo)) {
        undoEdit();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        redoEdit();
        return;
    }
    if (!m_history || isReadOnly() || !mayEdit(event)) {
        handleKey(event);
        return;
    }
    const auto edit = m_history->userEdit(textCursor(), kindOf(event));
    handleKey(event);
}

void ScannedTextArea::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu(event->pos());
    // The menu's undo, redo and editing entries act through the history too.
    const auto reconnect = [menu](const QString &name, bool enabled, auto slot) {
        auto *action = menu->findChild<QAction *>(name);
        if (!action)
            return;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, action, slot);
        action->setEnabled(enabled);
    };
    const bool editable = !isReadOnly() && m_history;
    const bool selection = textCursor().hasSelection();
    reconnect(u"edit-undo"_s, editable && m_history->canUndo(), [this] { undoEdit(); });
    reconnect(u"edit-redo"_s, editable && m_history->canRedo(), [this] { redoEdit(); });
    reconnect(u"edit-cut"_s, editable && selection, [this] {
        const auto edit = m_history->userEdit(textCursor());
        cut();
    });
    reconnect(u"edit-delete"_s, editable && selection, [this] {
        const auto edit = m_history->userEdit(textCursor());
        textCursor().removeSelectedText();
    });
    // Hearing the text: from where the menu was opened (the caret from the keyboard), or the
    // selection.
    const int from = event->reason() == QContextMenuEvent::Mouse ? cursorForPosition(event->pos()).position()
                                                                 : textCursor().position();
    QAction *first = menu->actions().value(0);
    auto *readFrom = new QAction(S::current().text_read_from_here(), menu);
    connect(readFrom, &QAction::triggered, this, [this, from] { emit readRequested(from, -1); });
    auto *readSelection = new QAction(S::current().text_read_selection(), menu);
    readSelection->setEnabled(selection);
    const QTextCursor selected = textCursor();
    connect(readSelection, &QAction::triggered, this,
            [this, selected] { emit readRequested(selected.selectionStart(), selected.selectionEnd()); });
    menu->insertAction(first, readFrom);
    menu->insertAction(first, readSelection);
    const QTextCursor word =
        wordToLookUp(event->reason() == QContextMenuEvent::Mouse && !selection ? std::optional(from) : std::nullopt);
    if (!word.isNull()) {
        auto *lookUp = new QAction(S::current().text_look_up(word.selectedText()), menu);
        connect(lookUp, &QAction::triggered, this,
                [this, word] { emit lookUpRequested(word.selectionStart(), word.selectionEnd()); });
        menu->insertAction(first, lookUp);
    }
    menu->insertSeparator(first);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QTextCursor ScannedTextArea::wordToLookUp(std::optional<int> position) const
{
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        const QString selected = cursor.selectedText();
        // One line of text, not a passage: U+2029 is a paragraph's end in a selection.
        if (selected.contains(QChar::ParagraphSeparator) || selected.trimmed().isEmpty() || selected.size() > 64)
            return {};
        return cursor;
    }
    if (position)
        cursor.setPosition(*position);
    const int at = cursor.position();
    cursor.select(QTextCursor::WordUnderCursor);
    // Right after a word, before its full stop or comma (where Ctrl+Right leaves the caret), the
    // word meant is the one the caret has just passed.
    const auto hasLetters = [](const QString &text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
    };
    if (!hasLetters(cursor.selectedText()) && at > cursor.block().position()) {
        cursor.setPosition(at - 1);
        cursor.select(QTextCursor::WordUnderCursor);
    }
    return hasLetters(cursor.selectedText()) ? cursor : QTextCursor();
}

void ScannedTextArea::setLineWidth(int characters)
{
    m_lineWidth = qMax(0, characters);
    fitLineWidth();
}

void ScannedTextArea::setLineSpacing(qreal factor)
{
    m_lineSpacing = factor;
    auto *layout = qobject_cast<SpacedTextLayout *>(document()->documentLayout());
    if (!layout) {
        layout = new SpacedTextLayout(document());
        document()->setDocumentLayout(layout);
        setDocument(document()); // takes the new layout's width from the view
    }
    layout->setLineSpacing(factor);
    ensureCursorVisible();
}

void ScannedTextArea::fitLineWidth()
{
    // The column is measured in the font's average character, the margins share the rest.
    const int column = m_lineWidth * fontMetrics().averageCharWidth() + 2 * int(document()->documentMargin());
    const int side = m_lineWidth > 0 ? qMax(0, (width() - 2 * frameWidth() - column) / 2) : 0;
    setViewportMargins(side, 0, side, 0);
}

void ScannedTextArea::setLineFocus(bool on)
{
    if (on == m_lineFocus)
        return;
    m_lineFocus = on;
    // The caret's line follows the caret; drawn anew wherever it goes.
    if (on)
        connect(this, &QPlainTextEdit::cursorPositionChanged, viewport(), qOverload<>(&QWidget::update),
                Qt::UniqueConnection);
    else
        disconnect(this, &QPlainTextEdit::cursorPositionChanged, viewport(), qOverload<>(&QWidget::update));
    viewport()->update();
}

void ScannedTextArea::setFocusPosition(std::optional<int> position)
{
    if (position == m_focusPosition)
        return;
    m_focusPosition = position;
    if (m_lineFocus)
        viewport()->update();
}

void ScannedTextArea::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    if (!m_lineFocus)
        return;
    // The line in focus as laid out on the screen: its band keeps the text as it is, the rest of
    // the view is veiled in the background's colour.
    const int position = qBound(0, m_focusPosition.value_or(textCursor().position()), document()->characterCount() - 1);
    const QTextBlock block = document()->findBlock(position);
    QRectF band;
    if (block.isValid() && block.layout() && block.layout()->lineCount() > 0) {
        const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
        const QRectF paragraph = blockBoundingGeometry(block).translated(contentOffset());
        if (line.isValid())
            band = QRectF(0, paragraph.top() + line.y(), viewport()->width(), line.height());
    }
    QColor veil = palette().color(QPalette::Base);
    veil.setAlphaF(kLineFocusVeil);
    QPainter painter(viewport());
    const QRectF view = viewport()->rect();
    painter.fillRect(QRectF(view.topLeft(), QPointF(view.right() + 1, band.isNull() ? view.bottom() + 1 : band.top())),
                     veil);
    if (!band.isNull())
        painter.fillRect(QRectF(QPointF(view.left(), band.bottom()), view.bottomRight() + QPointF(1, 1)), veil);
}

void ScannedTextArea::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    if (m_lineWidth > 0)
        fitLineWidth();
}

void ScannedTextArea::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_lineWidth > 0)
        fitLineWidth();
}

void ScannedTextArea::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QPlainTextEdit::wheelEvent(event);
        return;
    }
    // A step per notch of a mouse wheel (120), also when a touchpad sends it in pieces.
    m_zoomDelta += event->angleDelta().y();
    const int steps = m_zoomDelta / QWheelEvent::DefaultDeltasPerStep;
    m_zoomDelta -= steps * QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0)
        emit zoomRequested(steps);
    event->accept();
}

void ScannedTextArea::handleKey(QKeyEvent *event)
{
    // Plain and Shift+Tab move the focus before they get here; with Ctrl they come here.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && (event->modifiers() & Qt::ControlModifier)) {
        const bool backwards = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        focusNextPrevChild(!backwards);
        return;
    }
    const bool newLine = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) && !isReadOnly();
    if (!newLine) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // A new paragraph must not inherit the soft join of the one it is split from.
    QTextCursor cursor = textCursor();
    scanned_text::insertUserText(cursor, QStringLiteral("\n"));
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData *ScannedTextArea::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto *mime = new QMimeData;
    mime->setText(scanned_text::text(document(), cursor.selectionStart(), cursor.selectionEnd()));
    return mime;
}

void ScannedTextArea::insertFromMimeData(const QMimeData *source)
{
    if (source && source->hasText() && !isReadOnly())
        insertUserText(source->text());
}

void ScannedTextArea::insertUserText(const QString &text)
{
    QTextCursor cursor = textCursor();
    if (m_history)
        m_history->beginUserEdit(cursor);
    scanned_text::insertUserText(cursor, text);
    if (m_history)
        m_history->endUserEdit();
    setTextCursor(cursor);
    ensureCursorVisible();
}

} // namespace scrivio
