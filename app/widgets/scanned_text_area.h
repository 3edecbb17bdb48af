#pragma once

#include <QPlainTextEdit>

namespace scrivio {

class BLEResultProvider;
class ScannedTextHistory;

// The editable area that shows the scanned text. It keeps the soft joins of the scanned-text
// document intact: lines the user starts are real line breaks, and what is copied or
// dragged out is the text without soft joins. Tab, Shift+Tab and Ctrl+(Shift+)Tab move the
// keyboard focus on, never typing a tab into the text. Undo and redo (keys and context menu)
// go through the scanned text's own history, which leaves the pen's scans out: every edit
// the area makes is recorded there.
class ScannedTextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ScannedTextArea(QWidget *parent = nullptr);

    // Shows the scanned text's document and keeps the area in step with appends: a pen's
    // text drops any selection.
    void bind(BLEResultProvider *result);

    // Takes back or does again the user's last edit (or clear), caret behind it.
    void undoEdit();
    void redoEdit();
    // Puts text in place of the selection as the user's edit (a paste does so too).
    void insertUserText(const QString &text);

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void handleKey(QKeyEvent *event);
    void moveCaretTo(int position);

    ScannedTextHistory *m_history = nullptr;
    bool m_pressedInSelection = false; // a move may drag the selection out of the area
};

} // namespace scrivio
