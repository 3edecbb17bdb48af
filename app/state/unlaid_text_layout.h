#pragma once

#include <QAbstractTextDocumentLayout>

namespace scrivio {

// A document layout that lays nothing out. A QTextDocument reports its changes
// (contentsChange) only while it has a layout, and the text model must report them before any
// screen shows it (the text restored at start, scans while no screen is up). Qt's own layouts
// lay the text out, which only a view needs: the text area puts its own in when it shows the
// model.
class UnlaidTextLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    explicit UnlaidTextLayout(QTextDocument *document);

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
};

} // namespace scrivio
