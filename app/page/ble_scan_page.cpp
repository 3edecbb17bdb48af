/*
 * Shows the search for a pen and leaves once a connection is made. initState connects the screen
 * to the pen state and the pen link, then asks for a Bluetooth check; each state change runs
 * build(), which closes the screen on a connection or reports a failure with a toast. Other pens
 * that the link offers become rows, and tapping one asks the user before that pen is handed to the
 * link.
 */
#include "ble_scan_page.h"

#include "l10n/s.h"
#include "my_frame_widget.h"
#include "navigation/navigator.h"
#include "state/ble_state_provider.h"
#include "state/pen_link_owner.h"
#include "theme/app_theme.h"
#include "utils/logger_utils.h"
#include "utils/ui_utils.h"
#include "widgets/question_dialog.h"
#include "widgets/row_list.h"
#include "widgets/tap_row.h"
#include "widgets/title_bar.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace scrivio {

BleScanPage::BleScanPage(QWidget *parent)
    : Page(parent)
    , m_titleBar(new TitleBar(this))
    , m_animation(new MyFrameWidget(this))
    , m_searching(new QLabel(this))
    , m_instructions(new QLabel(this))
    , m_otherPens(new RowList(this))
{
    setObjectName(u"bleScanPage"_s);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_titleBar);

    auto *panel = new QVBoxLayout;
    panel->setContentsMargins(48, 48, 48, 48);
    panel->setSpacing(24);
    m_animation->setObjectName(u"searchAnimation"_s);
    panel->addWidget(m_animation);
    m_searching->setAlignment(Qt::AlignHCenter);
    m_instructions->setAlignment(Qt::AlignHCenter);
    m_instructions->setWordWrap(true);
    setThemeColor(m_instructions, QPalette::WindowText, &ThemeColors::secondaryText);
    QFont small = m_instructions->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_instructions->setFont(small);
    panel->addWidget(m_searching);
    panel->addWidget(m_instructions);
    m_otherPens->setObjectName(u"otherPens"_s);
    m_otherPens->setAutoFillBackground(true);
    setThemeColor(m_otherPens, QPalette::Window, &ThemeColors::window);
    m_otherPens->hide(); // until another pen is found
    panel->addWidget(m_otherPens);
    panel->addStretch();
    layout->addLayout(panel, 1);

    connect(m_titleBar, &TitleBar::back, this, &BleScanPage::close);
    retranslate();
}

void BleScanPage::initState()
{
    m_state = provider<BLEStateProvider>();
    if (m_state)
        connect(m_state, &BLEStateProvider::changed, this, &BleScanPage::build);
    m_penLink = provider<PenLinkOwner>();
    if (m_penLink)
        connect(m_penLink, &PenLinkOwner::penOffered, this, &BleScanPage::offerPen);
    // The state may already be Connected: build() then pops this screen while Navigator::push is
    // still showing it, and push finds the result already set.
    build();
    // Waits for the event loop, so that the navigator can finish showing the screen first; with
    // this as context, the call is dropped if the screen is deleted before.
    QTimer::singleShot(0, this, [this] {
        if (m_penLink)
            m_penLink->checkBluetooth();
    });
}

void BleScanPage::offerPen(const platform::BleScanRecord &pen)
{
    // One row for each device id, however often the pen is offered.
    if (m_offered.contains(pen.deviceId))
        return;
    m_offered.append(pen.deviceId);
    QString name = S::current().text_another_pen(pen.name);
    if (pen.paired)
        name += u", "_s + S::current().text_pen_paired();
    TapRow *row = m_otherPens->addChoice(name + u" (" + pen.deviceId + u')', false, 48);
    // Numbered from 0: the first pen's row is otherPen0, the second's otherPen1.
    row->setObjectName(u"otherPen%1"_s.arg(m_offered.size() - 1));
    // The parameter is a reference, so the row keeps its own copy of the record for a later tap.
    connect(row, &TapRow::tapped, this, [this, pen] { _chooseOtherPen(pen); });
    m_otherPens->show();
    // The whole chain is set again for each new pen, back button first and then the rows.
    QList<QWidget *> focusOrder{m_titleBar->backButton()};
    for (TapRow *each : m_otherPens->rows())
        focusOrder.append(each);
    setFocusOrder(focusOrder);
}

QCoro::Task<bool> BleScanPage::_chooseOtherPen(platform::BleScanRecord pen)
{
    // The screen can be deleted while the question is open. self is tested first, because
    // m_penLink is a member and must not be read after that.
    QPointer<BleScanPage> self(this);
    const bool yes =
        co_await askUser(this, S::current().text_use_this_pen(pen.name, pen.deviceId), u"useThisPenDialog"_s);
    if (!self || !yes || !m_penLink)
        co_return false;
    m_penLink->usePen(pen);
    co_return true;
}

void BleScanPage::build()
{
    // Without a state provider the state counts as not reported, and neither branch runs.
    const int state = m_state ? m_state->state() : BLEStateProvider::NotReported;
    if (state == BLEStateProvider::Connected) {
        LoggerUtils::d(u"蓝牙已连接"_s);
        m_animation->setAccessibleDescription(S::current().text_connected());
        close();
    } else if (state == BLEStateProvider::NotConnected) {
        m_animation->setAccessibleDescription(S::current().text_ble_connect_failed());
        // Back on the home screen first: a screen reader then speaks the focus that returns and
        // after it the toast, rather than cutting the toast off with the focus. Other pens found
        // keep the screen open, so that the user can choose one.
        if (m_offered.isEmpty())
            close();
        // The object still exists after close(), as the navigator leaves its deletion to the event
        // loop.
        UIUtils::showToast(S::current().text_ble_connect_failed());
    }
}

// Hides QWidget::close, which is not virtual, and leaves through the navigator instead.
void BleScanPage::close()
{
    // Only while this screen is the one on top: a late notification must not close another.
    if (Navigator *navigator = this->navigator(); navigator && navigator->top() == this) {
        // Comes before the pop, so that no state change reaches build() between leaving the stack
        // and the deferred deletion.
        disconnect(m_state, nullptr, this, nullptr);
        navigator->pop();
    }
}

void BleScanPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Page::changeEvent(event);
}

void BleScanPage::retranslate()
{
    m_titleBar->setTitle(S::current().text_ble_connect());
    setAccessibleName(S::current().text_ble_connect());
    m_searching->setText(S::current().text_scan_scanpan());
    m_animation->setAccessibleName(S::current().text_scan_scanpan());
    m_instructions->setText(S::current().text_scan_for_pc());
}

} // namespace scrivio
