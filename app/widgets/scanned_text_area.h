#pragma once

#include <QPlainTextEdit>

#include <optional>

namespace scrivio {

class BLEResultProvider;
class ScannedTextHistory;

// The editable area that shows the scanned text. It keeps the soft joins of the scanned-text
// document intact: lines the user starts are real line breaks, and what is copied or
// dragged out is the text without soft joins. Tab, Shift+Tab and Ctrl+(Shift+)Tab move the
// keyboard focus on, never typing a tab into the text. Undo and redo (keys and context menu)
// go through the scanned text's own history, which leaves the pen's scans out: every edit
// the area makes is recorded there. A new scan comes into view while the caret or the view is
// at the end of the text, as a terminal follows its output; scrolled up, the view stays.
class ScannedTextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    // How much of the background's colour veils the lines out of focus.
    static constexpr qreal kLineFocusVeil = 0.6;

    explicit ScannedTextArea(QWidget *parent = nullptr);

    // Shows the scanned text's document and keeps the area in step with appends: a pen's
    // text drops any selection.
    void bind(BLEResultProvider *result);

    // Takes back or does again the user's last edit (or clear), caret behind it.
    void undoEdit();
    void redoEdit();
    // Puts text in place of the selection as the user's edit (a paste does so too).
    void insertUserText(const QString &text);
    // At most about this many characters of the font on a line, the column centred; 0 is the
    // full width.
    void setLineWidth(int characters);
    // Room between the lines: each takes factor (1.0 to 2.0) times its height, the text in the
    // middle. Kept for a document bound later.
    void setLineSpacing(qreal factor);
    // Dims every line but the one in focus: the line of the word being read (focusPosition, a
    // document position), else the caret's.
    void setLineFocus(bool on);
    void setFocusPosition(std::optional<int> position);
    // The word to look up: the selection when it is on one line, else the word at position (a
    // document position; none: the caret). Null when there is none.
    QTextCursor wordToLookUp(std::optional<int> position = std::nullopt) const;

signals:
    // The user asked to hear the text between two document positions (to < 0: to the end),
    // from the context menu: from where it was opened, or the selection.
    void readRequested(int from, int to);
    // The user asked to look up the word between two document positions (context menu).
    void lookUpRequested(int from, int to);
    // Ctrl with the wheel: the text is to grow (steps > 0) or shrink by so many steps.
    void zoomRequested(int steps);

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void handleKey(QKeyEvent *event);
    void moveCaretTo(int position);
    void fitLineWidth();

    ScannedTextHistory *m_history = nullptr;
    bool m_pressedInSelection = false; // a move may drag the selection out of the area
    bool m_followingScans = false;     // the caret or the view was at the end when a scan came
    int m_zoomDelta = 0;               // wheel angle not yet a whole step (touchpads send little)
    int m_lineWidth = 0;               // characters; 0: the full width
    qreal m_lineSpacing = 1.0;         // times a line's height
    bool m_lineFocus = false;
    std::optional<int> m_focusPosition; // the word being read; none: the caret
};

} // namespace scrivio
