#pragma once

#include <QPlainTextEdit>

namespace scrivio {

class BLEResultProvider;

// The editable area that shows the scanned text. It keeps the soft joins of the scanned-text
// document intact: lines the user starts are real line breaks, and what is copied or
// dragged out is the text without soft joins. Tab, Shift+Tab and Ctrl+(Shift+)Tab move the
// keyboard focus on, never typing a tab into the text.
class ScannedTextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ScannedTextArea(QWidget *parent = nullptr);

    // Shows the scanned text's document and keeps the area in step with appends: a pen's
    // text drops any selection.
    void bind(BLEResultProvider *result);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;
};

} // namespace scrivio
