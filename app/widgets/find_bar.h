#pragma once

#include <QPointer>
#include <QTextCursor>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextDocument;

namespace scrivio {

class MatchCounter;

// The bar that finds text in a text area: typing finds from the caret on, Enter and F3 find the
// next match, Shift with them the previous one, both wrapping round at the ends. The match is the
// area's selection, scrolled into view, so a screen reader reads it; closing (Escape, Close) gives
// the area the focus with the match still selected. Matches run across soft joins, as the text
// reads (state/text_find.h). A key finds only as far as the next match; the matches are
// counted afterwards in slices (MatchCounter) that the next key drops, and the status ("3 of
// 12", "Not found") is shown, given to the field as its accessible description when nothing is
// found, and told to assistive technology. A plain QWidget, not a frame:
// assistive technology here takes a frame for a window.
class FindBar : public QWidget {
    Q_OBJECT
public:
    FindBar(QPlainTextEdit *area, QWidget *parent = nullptr);

    // Shows the bar with the field focused and its text selected; a selection of one line in the
    // area becomes the text to find.
    void open();
    // Hides the bar and gives the area the focus, the match selected. (Hides QWidget::close,
    // which would only hide the bar.)
    void close();

    void findNext();
    void findPrevious();

    // What the status shows: "3 of 12", "Not found", or nothing (no text to find, or counting).
    QString status() const;

signals:
    // The status, for assistive technology (the Announcer): after a search that changes it, and
    // after every Next or Previous.
    void announce(const QString &message);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum class Found { nothingToFind, counting, counted, notFound };

    Qt::CaseSensitivity caseSensitivity() const;
    // Searches anew from the start of the search (the field's text or match case changed).
    void search();
    void step(bool forward);
    // The start of the search: where the caret is when the user moved it, else m_origin.
    int origin();
    void selectMatch(const QTextCursor &match);
    // Marks match in the area while the bar has the focus; a null cursor removes the mark.
    void showMatch(const QTextCursor &match);
    void showNotFound(const QString &needle);
    void setFound(Found found, bool tell);
    void counted(int current, int total);
    void recount();
    void watchDocument();
    void documentChanged();
    void retranslate();

    QPlainTextEdit *m_area;
    QLineEdit *m_field;
    QLabel *m_status;
    QPushButton *m_previous;
    QPushButton *m_next;
    QCheckBox *m_matchCase;
    QPushButton *m_close;
    MatchCounter *m_counter;
    QTextCursor m_origin; // where typing searches from: the caret when the bar opened, then the match
    QTextCursor m_match;  // the match shown; null: none
    QTextCursor m_shown;  // the area's cursor as the bar set it last
    QMetaObject::Connection m_watch;
    QPointer<QTextDocument> m_watched;
    Found m_found = Found::nothingToFind;
    int m_current = 0;
    int m_total = 0;
    bool m_tellCount = false; // the count, once done, is to be told
    QString m_told;           // what was told last
    QString m_notFoundText;   // a text with no match; what extends it is no match either
    Qt::CaseSensitivity m_notFoundCase = Qt::CaseSensitive;
};

} // namespace scrivio
