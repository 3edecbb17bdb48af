#pragma once

#include <QStyledItemDelegate>

namespace scrivio {

// Draws the rows of the history: a day's row as a heading; a scan's row as its time and
// language on a line of their own, then the first lines of its text, with what the search found
// marked.
class HistoryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // At most this many lines of a scan's text are shown in its row.
    static constexpr int kTextLines = 3;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace scrivio
