#include "ble_scan_page.h"

#include "l10n/s.h"
#include "my_frame_widget.h"
#include "navigation/navigator.h"
#include "state/ble_state_provider.h"
#include "state/pen_link_owner.h"
#include "utils/logger_utils.h"
#include "utils/ui_utils.h"
#include "widgets/title_bar.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace scrivio {

BleScanPage::BleScanPage(QWidget *parent)
    : Page(parent)
    , m_titleBar(new TitleBar(this))
    , m_animation(new MyFrameWidget(this))
    , m_searching(new QLabel(this))
    , m_instructions(new QLabel(this))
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
    m_instructions->setStyleSheet(u"color: #79747E;"_s);
    QFont small = m_instructions->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_instructions->setFont(small);
    panel->addWidget(m_searching);
    panel->addWidget(m_instructions);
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
    build();
    QTimer::singleShot(0, this, [this] {
        if (auto *pen = provider<PenLinkOwner>())
            pen->checkBluetooth();
    });
}

void BleScanPage::build()
{
    const int state = m_state ? m_state->state() : BLEStateProvider::NotReported;
    if (state == BLEStateProvider::Connected) {
        LoggerUtils::d(u"蓝牙已连接"_s);
        m_animation->setAccessibleDescription(S::current().text_connected());
        close();
    } else if (state == BLEStateProvider::NotConnected) {
        m_animation->setAccessibleDescription(S::current().text_ble_connect_failed());
        // Back on the home screen first: a screen reader then speaks the focus that returns and
        // after it the toast, rather than cutting the toast off with the focus.
        close();
        UIUtils::showToast(S::current().text_ble_connect_failed());
    }
}

void BleScanPage::close()
{
    // Only while this screen is the one on top: a late notification must not close another.
    if (Navigator *navigator = this->navigator(); navigator && navigator->top() == this) {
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
