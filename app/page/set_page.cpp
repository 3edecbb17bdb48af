#include "set_page.h"

#include "about_page.h"
#include "l10n/interface_languages.h"
#include "l10n/s.h"
#include "navigation/navigator.h"
#include "setland_page.h"
#include "state/language_provider.h"
#include "widgets/asset_images.h"
#include "widgets/tap_row.h"
#include "widgets/title_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

TapRow *entry(QWidget *parent, QLabel *label, QLabel *value)
{
    auto *row = new TapRow(parent);
    row->setFixedHeight(52);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(label, 1);
    if (value)
        layout->addWidget(value);
    auto *go = new QLabel(row);
    go->setPixmap(assetPixmap(u"assets/images/bg_go.png"_s, QSize(16, 16)));
    layout->addWidget(go);
    return row;
}

} // namespace

setPage::setPage(QWidget *parent)
    : Page(parent)
    , m_titleBar(new TitleBar(this))
    , m_languageLabel(new QLabel)
    , m_languageName(new QLabel)
    , m_aboutLabel(new QLabel)
    , m_languageEntry(entry(this, m_languageLabel, m_languageName))
    , m_aboutEntry(entry(this, m_aboutLabel, nullptr))
{
    setObjectName(u"setPage"_s);
    setAutoFillBackground(true);
    m_languageName->setObjectName(u"languageName"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    m_languageEntry->setObjectName(u"interfaceLanguageEntry"_s);
    // A thin line between the two entries; a plain widget, as a QFrame would be a window to
    // assistive technology.
    auto *line = new QWidget(this);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette lineColour = line->palette();
    lineColour.setColor(QPalette::Window, QColor(0xE6E0E9));
    line->setPalette(lineColour);
    m_aboutEntry->setObjectName(u"aboutEntry"_s);
    layout->addWidget(m_languageEntry);
    layout->addWidget(line);
    layout->addWidget(m_aboutEntry);
    layout->addStretch();
    setFocusOrder({m_titleBar->backButton(), m_languageEntry, m_aboutEntry});

    connect(m_titleBar, &TitleBar::back, this, [this] {
        if (Navigator *navigator = this->navigator())
            navigator->pop();
    });
    connect(m_languageEntry, &TapRow::tapped, this, [this] { openInterfaceLanguage(); });
    connect(m_aboutEntry, &TapRow::tapped, this, [this] {
        if (Navigator *navigator = this->navigator())
            navigator->push(new aboutPage);
    });
}

void setPage::initState()
{
    build();
}

void setPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        build();
    Page::changeEvent(event);
}

void setPage::build()
{
    if (const auto *language = provider<LanguageProvider>()) {
        if (const QString name = interfaceLanguageName(language->locale()); !name.isEmpty())
            languageName = name;
    }
    m_titleBar->setTitle(S::current().text_settings());
    setAccessibleName(S::current().text_settings());
    m_languageLabel->setText(S::current().text_interface_language());
    m_aboutLabel->setText(S::current().text_about());
    m_aboutEntry->setAccessibleName(S::current().text_about());
    showLanguageName();
}

void setPage::showLanguageName()
{
    m_languageName->setText(languageName);
    m_languageEntry->setAccessibleName(S::current().text_interface_language() + u' ' + languageName);
}

QCoro::Task<> setPage::openInterfaceLanguage()
{
    Navigator *navigator = this->navigator();
    if (!navigator)
        co_return;
    QPointer<setPage> self(this);
    const QString chosen = (co_await navigator->push(new setlandPage)).toString();
    if (!self || chosen.isEmpty())
        co_return;
    languageName = chosen;
    showLanguageName();
}

} // namespace scrivio
