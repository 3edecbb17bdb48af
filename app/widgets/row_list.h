#pragma once

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace scrivio {

class TapRow;

// A column of rows that make one list of choices, top-aligned. To assistive technology it is a
// list named by its accessible name, and its rows are the list's items.
class RowList : public QWidget {
    Q_OBJECT
public:
    explicit RowList(QWidget *parent = nullptr);

    // Adds row below the others.
    void addRow(TapRow *row);
    const QList<TapRow *> &rows() const { return m_rows; }

private:
    QVBoxLayout *m_layout;
    QList<TapRow *> m_rows;
};

} // namespace scrivio
