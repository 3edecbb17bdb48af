/*
 * Paints the history rows and measures them. A row whose scan id is 0 is a heading; the others get
 * a line of details in a smaller font with the scan's text below. paint() and sizeHint() share
 * shownText() and layOut(), but each works out the margins, gaps and small font on its own, so a
 * size changed in one has to change in the other, or text is cut off or rows gape.
 */
#include "history_delegate.h"

#include "focus_ring.h"
#include "state/history_model.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QPainter>
#include <QPoint>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

constexpr int kPadding = 8;

// The scan's text laid out in width, at most kTextLines lines, what the search found marked.
void layOut(QTextLayout &layout, const QModelIndex &index, qreal width, const QColor &mark, const QColor &onMark)
{
    QList<QTextLayout::FormatRange> formats;
    // Each QPoint is a range, not a place: x is the first character and y the count, so (4, 3)
    // marks characters 4, 5 and 6.
    for (const QPoint &match : index.data(HistoryModel::MatchesRole).value<QList<QPoint>>()) {
        QTextLayout::FormatRange range;
        range.start = match.x();
        range.length = match.y();
        range.format.setBackground(mark);
        range.format.setForeground(onMark);
        formats.append(range);
    }
    layout.setFormats(formats);
    QTextOption wrap;
    // A word wider than the row is broken inside instead of running out of it.
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    layout.beginLayout();
    qreal y = 0;
    for (int line = 0; line < HistoryDelegate::kTextLines; ++line) {
        QTextLine next = layout.createLine();
        // The text ended before the line limit. What is left after the last permitted line is not
        // laid out, so it adds nothing to the height.
        if (!next.isValid())
            break;
        next.setLineWidth(width);
        next.setPosition(QPointF(0, y));
        y += next.height();
    }
    layout.endLayout();
}

QString shownText(const QModelIndex &index)
{
    // Line breaks as spaces: the row shows the scan's beginning, not its shape.
    QString text = index.data(HistoryModel::TextRole).toString();
    // One character for one, so the positions of the matches still fit the text.
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

void HistoryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const ThemeColors &colors = appColors();
    painter->save();
    const bool chosen = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, chosen ? colors.selection : colors.window);
    const QColor text = chosen ? colors.selectionText : colors.text;
    // The 16 on either side makes up the 32 that sizeHint() takes off the width.
    const QRect inside = option.rect.adjusted(16, kPadding, -16, -kPadding);
    if (index.data(HistoryModel::ScanIdRole).toLongLong() == 0) {
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(text);
        painter->drawText(inside, Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    } else {
        QFont small = option.font;
        small.setPointSizeF(option.font.pointSizeF() * 0.9);
        painter->setFont(small);
        painter->setPen(chosen ? colors.selectionText : colors.secondaryText);
        const QString meta = index.data(HistoryModel::TimeRole).toString() + u"  ·  "_s
            + index.data(HistoryModel::LanguageRole).toString();
        const int metaHeight = QFontMetrics(small).height();
        painter->drawText(QRect(inside.topLeft(), QSize(inside.width(), metaHeight)), Qt::AlignLeft, meta);
        QTextLayout layout(shownText(index), option.font);
        layOut(layout, index, inside.width(), colors.wordMark, colors.wordMarkText);
        // The pen colours the unmarked text; marked ranges bring their own foreground.
        painter->setPen(text);
        layout.draw(painter, QPointF(inside.left(), inside.top() + metaHeight + 2));
    }
    // A thin line between rows.
    painter->setPen(colors.divider);
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    // Drawn after the divider, so that the ring lies over it.
    if (option.state & QStyle::State_HasFocus)
        paintFocusRing(*painter, option.rect);
    painter->restore();
}

QSize HistoryDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QFontMetrics metrics(option.font);
    // With a font 17 high: 17 + 16 + 4 = 37.
    if (index.data(HistoryModel::ScanIdRole).toLongLong() == 0)
        return {option.rect.width(), metrics.height() + 2 * kPadding + 4};
    QFont small = option.font;
    small.setPointSizeF(option.font.pointSizeF() * 0.9);
    QTextLayout layout(shownText(index), option.font);
    // A rect narrower than 132 is measured as 100 wide; an empty one would otherwise give a line
    // width of -32.
    const int width = qMax(100, option.rect.width() - 32);
    layOut(layout, index, width, {}, {});
    const int text = qCeil(layout.boundingRect().height());
    // With a small font 14 high and three lines of 17: 14 + 2 + 51 + 16 = 83.
    return {option.rect.width(), QFontMetrics(small).height() + 2 + text + 2 * kPadding};
}

} // namespace scrivio
