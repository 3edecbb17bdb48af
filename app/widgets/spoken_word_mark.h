#pragma once

#include <QObject>
#include <QTextCursor>

class QPlainTextEdit;
class QString;

namespace scrivio {

// Marks the word being read aloud in the text area of the scanned text, with a background of
// its own beside the user's selection and the area's other extra selections, and scrolls it
// into view when it is out of sight. Only a picture: the user's cursor and selection, the
// focus and what assistive technology reads stay as they are. A child of the area.
class SpokenWordMark : public QObject {
    Q_OBJECT
public:
    explicit SpokenWordMark(QPlainTextEdit *area);

    // Marks [start, end) of the text as scanned_text::text() reads the area's document. The
    // mark goes instead when the document no longer holds word there: the text was changed
    // after the engine was given it.
    void show(int start, int end, const QString &word);
    void clear();
    // Scrolls the marked word into view if it is out of sight (after the text's size changed).
    void keepInView();
    // Also marks the sentence around the word, lighter, the word's mark inside it.
    void setSentenceShown(bool shown);

private:
    // The marked word; null when none is marked.
    QTextCursor markedWord() const;
    // Puts range as the mark among the area's extra selections; a null range only removes it.
    void setMark(const QTextCursor &range);
    // Scrolls the line of position about a third down the view, if it is not in view.
    void scrollIntoView(int position);

    QPlainTextEdit *m_area;
    bool m_sentenceShown = false;
};

} // namespace scrivio
