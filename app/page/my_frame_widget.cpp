#include "my_frame_widget.h"

#include "widgets/accessible_factory.h"
#include "widgets/asset_images.h"

#include <QAccessibleWidget>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

class SearchAnimationAccessible : public QAccessibleWidget {
public:
    explicit SearchAnimationAccessible(MyFrameWidget *animation)
        : QAccessibleWidget(animation, QAccessible::Animation)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (qobject_cast<MyFrameWidget *>(widget())->isRunning()) {
            state.busy = true;
            state.animated = true;
        }
        return state;
    }
};

} // namespace

MyFrameWidget::MyFrameWidget(QWidget *parent)
    : QWidget(parent)
{
    installAccessibleInterface<MyFrameWidget, SearchAnimationAccessible>();
    setFixedHeight(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_controller.setStartValue(0.0);
    m_controller.setEndValue(1.0);
    m_controller.setDuration(kCycleMs);
    m_controller.setLoopCount(-1);
    connect(&m_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant &progress) {
        m_frame = frameAt(progress.toReal());
        update();
    });
}

int MyFrameWidget::frameAt(qreal progress)
{
    return qBound(0, qRound(progress * (kFrames - 1)), kFrames - 1);
}

void MyFrameWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_controller.start();
    tellBusyChanged();
}

void MyFrameWidget::hideEvent(QHideEvent *event)
{
    m_controller.stop();
    m_frames.clear();
    tellBusyChanged();
    QWidget::hideEvent(event);
}

void MyFrameWidget::tellBusyChanged()
{
    QAccessible::State changed;
    changed.busy = true;
    changed.animated = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void MyFrameWidget::paintEvent(QPaintEvent *)
{
    // Each frame is read the first time it is shown (half a millisecond): opening the screen
    // does not wait for all 25.
    m_frames.resize(kFrames);
    QPixmap &image = m_frames[m_frame];
    if (image.isNull())
        image = loadAssetPixmap(u"assets/images/ic_ble_loading_%1.png"_s.arg(m_frame), QSize(300, 10));
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), image);
}

} // namespace scrivio
