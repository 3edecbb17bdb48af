#include "title_bar.h"

#include "asset_images.h"
#include "l10n/s.h"
#include "theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace scrivio {

TitleBar::TitleBar(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
{
    setObjectName(u"titleBar"_s);
    setFixedHeight(64);
    setAutoFillBackground(true);
    setThemeColor(this, QPalette::Window, &ThemeColors::window);

    auto *backButton = new QToolButton(this);
    backButton->setObjectName(u"backButton"_s);
    backButton->setAutoRaise(true);
    setThemedIcon(backButton, u"assets/images/ic_back_n.png"_s, QSize(24, 24), &ThemeColors::text);
    backButton->setIconSize(QSize(24, 24));
    backButton->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(backButton, &QToolButton::clicked, this, &TitleBar::back);
    m_back = backButton;
    // The arrow looks as before, with the focus ring drawn around it while it has the focus.
    followTheme(backButton, [backButton] {
        // Hovered and pressed, a veil of the text's colour: dark on a light theme, light on a dark one.
        const QColor text = appColors().text;
        backButton->setStyleSheet(
            u"QToolButton { border: %1px solid transparent; border-radius: 4px; padding: 2px; }"
            " QToolButton:hover { background: rgba(%3, 0.06); }"
            " QToolButton:pressed { background: rgba(%3, 0.12); }"
            " QToolButton:focus { border-color: %2; }"_s.arg(kFocusRingWidth)
                .arg(focusRingColor().name(), u"%1, %2, %3"_s.arg(text.red()).arg(text.green()).arg(text.blue())));
    });
    retranslate();

    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(backButton);
    layout->addWidget(m_title, 1);
    // Balances the back arrow, so the title stays centred.
    layout->addSpacing(backButton->sizeHint().width());
}

void TitleBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

void TitleBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void TitleBar::retranslate()
{
    m_back->setAccessibleName(S::current().text_back());
    m_back->setToolTip(S::current().text_back());
}

} // namespace scrivio
