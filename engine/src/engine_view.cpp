#include "engine_view.h"

#include "engine.h"

#include <QLayout>
#include <QVBoxLayout>

namespace scrivio {

EngineView::EngineView(Engine &engine, QSize logicalSize)
    : m_engine(engine)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setAutoFillBackground(true);
    resize(logicalSize);
}

void EngineView::setContent(std::unique_ptr<QWidget> content)
{
    while (QLayoutItem *item = layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout()->addWidget(content.release());
}

void EngineView::renderFrame()
{
    if (isVisible()) {
        repaint();
    } else {
        ensurePolished();
        layout()->activate();
        grab();
    }
    m_engine.frameRendered();
}

void EngineView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    m_engine.frameRendered();
}

} // namespace scrivio
