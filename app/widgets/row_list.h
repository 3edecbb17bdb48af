#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace scrivio {

class TapRow;

// A column of rows that make one list of choices, top-aligned. To assistive technology it is a
// list named by its accessible name, and its rows are the list's items.
//
// The list is one Tab stop: Tab comes to its current row, the one that last had the focus (at
// first the row of the current choice, else the first row), and goes on out of the list. Within
// the list the focus moves with Up, Down, Home, End, Page Up and Page Down (by as many rows as
// are in view), and to the row whose name starts with the letters typed.
class RowList : public QWidget {
    Q_OBJECT
public:
    explicit RowList(QWidget *parent = nullptr);

    // Adds row below the others. A row that is already selected becomes the current row.
    void addRow(TapRow *row);
    // Adds a row that shows a choice's name, with the selection mark when it is the current one.
    TapRow *addChoice(const QString &name, bool selected, int height);
    const QList<TapRow *> &rows() const { return m_rows; }

    TapRow *currentRow() const { return m_current; }
    // Gives the keyboard focus to the current row, if there is one.
    void focusCurrentRow();

signals:
    // row has just got the keyboard focus.
    void rowFocused(TapRow *row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setCurrentRow(TapRow *row);
    void moveFocusTo(qsizetype index);
    qsizetype rowsInView() const;
    void typeAhead(const QString &text);

    QVBoxLayout *m_layout;
    QList<TapRow *> m_rows;
    TapRow *m_current = nullptr;
    QString m_typed;
    QElapsedTimer m_sinceTyped;
};

} // namespace scrivio
