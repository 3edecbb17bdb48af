#pragma once

#include <QPlainTextDocumentLayout>

class QTextLayout;

namespace scrivio {

// The plain text layout with room between the lines, and each paragraph in its own direction.
//
// Each line of a block gets a slot of the spacing factor times its height, the text in the
// middle of it. The lines break as in the plain layout and keep their count (the view scrolls by
// lines); only their places move, so a block changed by an edit is spaced again at once and the
// rest stays as it was. At 1.0 it is the plain layout, untouched.
//
// The plain layout lays every paragraph out left to right and flush left. Here a paragraph
// takes its direction from its first strong character (paragraph_directions.h): Arabic and
// Hebrew paragraphs run right to left and are flush right, and mixed text within a paragraph
// follows the bidirectional algorithm from the paragraph's direction.
class SpacedTextLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    static constexpr qreal kMinimumSpacing = 1.0;
    static constexpr qreal kMaximumSpacing = 2.0;

    explicit SpacedTextLayout(QTextDocument *document);

    // The factor, clamped to [kMinimumSpacing, kMaximumSpacing]; a change lays every block out
    // again when it is next needed, as a change of width does.
    void setLineSpacing(qreal factor);
    qreal lineSpacing() const { return m_factor; }

    QRectF blockBoundingRect(const QTextBlock &block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    bool spaced() const { return m_factor != kMinimumSpacing; }
    // Gives the block's lines their places in the slots, if the plain layout placed them.
    void spaceLines(QTextLayout *layout) const;
    // Lays the block out in its paragraph's direction, if the plain layout laid it out.
    void orient(const QTextBlock &block) const;

    qreal m_factor = kMinimumSpacing;
};

} // namespace scrivio
