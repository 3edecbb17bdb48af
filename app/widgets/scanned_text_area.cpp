#include "scanned_text_area.h"

#include "state/ble_result_provider.h"
#include "state/scanned_text_document.h"

#include <QKeyEvent>
#include <QMimeData>

namespace scrivio {

ScannedTextArea::ScannedTextArea(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

void ScannedTextArea::bind(BLEResultProvider *result)
{
    setDocument(result->textModel());
    connect(result, &BLEResultProvider::changed, this, [this] {
        QTextCursor cursor = textCursor();
        if (cursor.hasSelection()) {
            cursor.clearSelection();
            setTextCursor(cursor);
        }
    });
}

void ScannedTextArea::keyPressEvent(QKeyEvent *event)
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
    if (!source || !source->hasText() || isReadOnly())
        return;
    QTextCursor cursor = textCursor();
    scanned_text::insertUserText(cursor, source->text());
    setTextCursor(cursor);
    ensureCursorVisible();
}

} // namespace scrivio
