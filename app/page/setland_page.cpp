#include "setland_page.h"

#include "l10n/interface_languages.h"
#include "l10n/s.h"
#include "navigation/navigator.h"
#include "state/language_provider.h"
#include "utils/shared_pre_utils.h"
#include "widgets/row_list.h"
#include "widgets/tap_row.h"
#include "widgets/title_bar.h"

#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace scrivio {

setlandPage::setlandPage(QWidget *parent)
    : Page(parent)
{
    setObjectName(u"setlandPage"_s);
    setAutoFillBackground(true);
}

void setlandPage::initState()
{
    if (const auto *language = provider<LanguageProvider>()) {
        if (const QString name = interfaceLanguageName(language->locale()); !name.isEmpty())
            currentLanguageName = name;
    }
    m_titleBar = new TitleBar(this);
    connect(m_titleBar, &TitleBar::back, this, [this] {
        if (Navigator *navigator = this->navigator())
            navigator->pop();
    });
    m_list = new RowList(this);
    m_list->setObjectName(u"interfaceLanguageList"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_list);
    const auto &languages = interfaceLanguages();
    QList<QWidget *> focusOrder{m_titleBar->backButton()};
    for (int position = 0; position < languages.size(); ++position) {
        const QString &name = languages.at(position).name;
        TapRow *row = m_list->addChoice(name, name == currentLanguageName, 52);
        row->setObjectName(u"interfaceLanguage%1"_s.arg(position));
        connect(row, &TapRow::tapped, this, [this, position] { choose(position); });
        focusOrder.append(row);
    }
    layout->addStretch();
    setFocusOrder(focusOrder);
    m_list->focusCurrentRow();
    retranslate();
}

void setlandPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && m_titleBar)
        retranslate();
    Page::changeEvent(event);
}

void setlandPage::retranslate()
{
    m_titleBar->setTitle(S::current().text_interface_language());
    setAccessibleName(S::current().text_interface_language());
    m_list->setAccessibleName(S::current().text_interface_language());
}

void setlandPage::choose(int position)
{
    const InterfaceLanguage &language = interfaceLanguages().at(position);
    if (auto *notifier = provider<LanguageProvider>())
        notifier->changeLanguage(language.code);
    SharedPreUtils::setAppLanguage(language.code);
    if (Navigator *navigator = this->navigator())
        navigator->pop(language.name);
}

} // namespace scrivio
