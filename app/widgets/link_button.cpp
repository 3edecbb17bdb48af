#include "link_button.h"

#include "accessible_factory.h"
#include "focus_ring.h"
#include "pressable_accessible.h"
#include "theme/app_theme.h"

#include <QKeyEvent>
#include <QPainter>

namespace scrivio {

namespace {

// Room around the text for the focus ring.
constexpr int kPadding = kFocusRingWidth + 3;

class LinkAccessible : public PressableAccessible {
public:
    explicit LinkAccessible(LinkButton *link)
        : PressableAccessible(link, QAccessible::Link)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        const QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty())
            return link()->text();
        return text;
    }

private:
    void press() override { link()->click(); }

    LinkButton *link() const { return qobject_cast<LinkButton *>(widget()); }
};

} // namespace

LinkButton::LinkButton(QWidget *parent)
    : QAbstractButton(parent)
{
    installAccessibleInterface<LinkButton, LinkAccessible>();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
}

QSize LinkButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(text()) + 2 * kPadding, metrics.height() + 2 * kPadding};
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Link));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    if (hasFocus())
        paintFocusRing(painter, rect());
}

void LinkButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace scrivio
