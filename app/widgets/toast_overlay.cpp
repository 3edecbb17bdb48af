#include "toast_overlay.h"

#include "toast.h"
#include "utils/ui_utils.h"

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

constexpr int kWindowMargin = 24;

} // namespace

ToastOverlay::ToastOverlay(QWidget *parent, ToastTiming timing)
    : QWidget(parent)
    , m_timing(timing)
{
    setObjectName(u"toastOverlay"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // The newest overlay shows the app's messages while it exists.
    UIUtils::setToastReceiver([overlay = QPointer(this)](const QString &text) {
        if (overlay)
            overlay->showToast(text);
    });
}

void ToastOverlay::showToast(const QString &text)
{
    delete m_toast;

    auto *toast = new Toast(text, this);
    m_toast = toast;
    placeToast();

    auto *opacity = new QGraphicsOpacityEffect(toast);
    opacity->setOpacity(0.0);
    toast->setGraphicsEffect(opacity);
    auto *fadeIn = new QPropertyAnimation(opacity, "opacity");
    fadeIn->setDuration(int(m_timing.fade.count()));
    fadeIn->setEndValue(1.0);
    auto *fadeOut = new QPropertyAnimation(opacity, "opacity");
    fadeOut->setDuration(int(m_timing.fade.count()));
    fadeOut->setEndValue(0.0);
    auto *lifetime = new QSequentialAnimationGroup(toast);
    lifetime->addAnimation(fadeIn);
    lifetime->addPause(int(m_timing.visible.count()));
    lifetime->addAnimation(fadeOut);
    connect(lifetime, &QAbstractAnimation::finished, toast, &QObject::deleteLater);

    toast->show(); // assistive technology hears a notification showing, which screen readers announce
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Where Qt can tell them directly, screen readers that wait for announcements hear it too.
    QAccessibleAnnouncementEvent announcement(toast, text);
    QAccessible::updateAccessibility(&announcement);
#endif
    lifetime->start();
}

void ToastOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeToast();
}

void ToastOverlay::placeToast()
{
    if (!m_toast)
        return;
    // As wide as the text needs, wrapped only where the window is narrower.
    m_toast->ensurePolished();
    const QFontMetrics metrics(m_toast->font());
    int textWidth = 0;
    for (const QString &line : m_toast->text().split(u'\n'))
        textWidth = qMax(textWidth, metrics.horizontalAdvance(line));
    const QMargins margins = m_toast->contentsMargins();
    const int naturalWidth = textWidth + margins.left() + margins.right() + 2 * m_toast->margin() + 2;
    const int toastWidth = qMin(naturalWidth, qMax(0, width() - 2 * kWindowMargin));
    QRect area(0, 0, toastWidth, m_toast->heightForWidth(toastWidth));
    area.moveCenter(rect().center());
    m_toast->setGeometry(area);
}

} // namespace scrivio
