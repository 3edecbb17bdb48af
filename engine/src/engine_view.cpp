#include "engine_view.h"

#include "engine.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

namespace scrivio {

#ifndef Q_OS_WIN
void makeOwnedByNativeParent(QWindow *, WId)
{
    // The transient parent is all X11 needs: Qt names it in WM_TRANSIENT_FOR.
}
#endif

EngineView::EngineView(Engine &engine, QSize physicalSize)
    : m_engine(engine)
    , m_physicalSize(physicalSize)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setAutoFillBackground(true);
    resize(logicalSize());
}

EngineView::~EngineView()
{
    if (!m_nativeParent)
        return;
    // The view's window is a child of the foreign parent: destroyed first, it leaves the
    // parent, which can then go without taking the view's window with it.
    destroy();
    delete m_nativeParent.data();
}

void EngineView::prepareForNativeParent()
{
    if (!internalWinId())
        setWindowFlag(Qt::FramelessWindowHint);
    winId();
}

bool EngineView::embedIn(WId nativeParent)
{
    if (nativeParent == 0)
        return false;
    if (nativeParent == this->nativeParent())
        return true;
    std::unique_ptr<QWindow> parent(QWindow::fromWinId(nativeParent));
    if (!parent || !parent->handle())
        return false;
    prepareForNativeParent();
    windowHandle()->setParent(parent.get());
    delete std::exchange(m_nativeParent, parent.release()).data();
    // Not the foreign window's geometry: some platforms never read it from the native window.
    setGeometry(QRect(QPoint(0, 0), logicalSize()));
    qApp->installEventFilter(this);
    return true;
}

bool EngineView::eventFilter(QObject *watched, QEvent *event)
{
    // A window opened from the app (a dialog) would take the view's window as its transient
    // parent, which Qt refuses for a window that is no longer top-level: it belongs to the
    // native parent instead, so it stays above it and the system places it with it. The show
    // event comes before the window is mapped.
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        QWidget *opener = widget->isWindow() ? widget->parentWidget() : nullptr;
        if (opener && opener->window() == this && widget->windowHandle() && m_nativeParent) {
            widget->windowHandle()->setTransientParent(m_nativeParent);
            makeOwnedByNativeParent(widget->windowHandle(), nativeParent());
        }
    }
    return QWidget::eventFilter(watched, event);
}

QSize EngineView::logicalSize() const
{
    // Embedded, the view's window is on its parent's screen; until it exists, on the primary.
    const QScreen *screen = windowHandle() ? windowHandle()->screen() : this->screen();
    return (QSizeF(m_physicalSize) / (screen ? screen->devicePixelRatio() : 1.0)).toSize();
}

WId EngineView::nativeParent() const
{
    return m_nativeParent ? m_nativeParent->winId() : 0;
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
