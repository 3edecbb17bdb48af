#include "setland_page.h"

#include "l10n/interface_languages.h"
#include "l10n/s.h"
#include "navigation/navigator.h"
#include "state/language_provider.h"
#include "utils/shared_pre_utils.h"
#include "widgets/asset_images.h"
#include "widgets/tap_row.h"
#include "widgets/title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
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
    auto *titleBar = new TitleBar(this);
    titleBar->setTitle(S::current().text_interface_language());
    connect(titleBar, &TitleBar::back, this, [this] {
        if (Navigator *navigator = this->navigator())
            navigator->pop();
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    const QPixmap marker = assetPixmap(u"assets/images/ic_list_Selected20.png"_s, QSize(24, 24));
    const auto &languages = interfaceLanguages();
    for (int position = 0; position < languages.size(); ++position) {
        auto *row = new TapRow(this);
        row->setObjectName(u"interfaceLanguage%1"_s.arg(position));
        row->setFixedHeight(52);
        row->setStyleSheet(u"scrivio--TapRow { border-bottom: 1px solid #E6E0E9; }"_s);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(16, 0, 16, 0);
        rowLayout->addWidget(new QLabel(languages.at(position).name, row), 1);
        if (languages.at(position).name == currentLanguageName) {
            auto *selected = new QLabel(row);
            selected->setObjectName(u"selectedMarker"_s);
            selected->setPixmap(marker);
            rowLayout->addWidget(selected);
        }
        connect(row, &TapRow::tapped, this, [this, position] { choose(position); });
        layout->addWidget(row);
    }
    layout->addStretch();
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
