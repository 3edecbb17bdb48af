#include "land_page.h"

#include "l10n/s.h"
#include "navigation/navigator.h"
#include "state/language_provider.h"
#include "state/speech_languages.h"
#include "theme/app_theme.h"
#include "utils/logger_utils.h"
#include "utils/shared_pre_utils.h"
#include "utils/ui_utils.h"
#include "widgets/row_list.h"
#include "widgets/tap_row.h"
#include "widgets/title_bar.h"

#include <QEvent>
#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace scrivio {

LandPage::LandPage(QString selectedName, std::optional<QList<platform::TtsVoice>> voices, QWidget *parent)
    : Page(parent)
    , m_selectedName(std::move(selectedName))
    , m_voices(std::move(voices))
    , m_titleBar(new TitleBar(this))
{
    setObjectName(u"landPage"_s);
    setAutoFillBackground(true);
    setThemeColor(this, QPalette::Window, &ThemeColors::textBand);
    connect(m_titleBar, &TitleBar::back, this, [this] {
        if (Navigator *navigator = this->navigator())
            navigator->pop();
    });

    m_list = new RowList;
    m_list->setObjectName(u"languageList"_s);
    m_list->setAutoFillBackground(true);
    setThemeColor(m_list, QPalette::Window, &ThemeColors::window);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list is the stop for Tab, not the area around it. The row with the focus stays in
    // view: when it gets the focus, and when the list changes size (its rows come after the
    // screen opened, with the focus on one of them).
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_list);
    const auto showFocusedRow = [this, scroll] {
        if (TapRow *row = m_list->currentRow(); row && row->hasFocus())
            scroll->ensureWidgetVisible(row, 0, 0);
    };
    connect(m_list, &RowList::rowFocused, scroll, showFocusedRow);
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, scroll, showFocusedRow);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->addWidget(scroll);
    layout->addLayout(body, 1);
    retranslate();
}

void LandPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Page::changeEvent(event);
}

void LandPage::retranslate()
{
    m_titleBar->setTitle(S::current().text_select_language());
    setAccessibleName(S::current().text_select_language());
    m_list->setAccessibleName(S::current().text_select_language());
}

void LandPage::initState()
{
    QTimer::singleShot(0, this, &LandPage::_loadAsset);
}

void LandPage::_loadAsset()
{
    LoggerUtils::d(u"load source:%1, locale:%2"_s.arg(m_languages.size()).arg(m_uiLocale.size()));
    if (!m_languages.isEmpty() && !m_uiLocale.isEmpty()) {
        LoggerUtils::d(u"=====load sources:%1"_s.arg(m_languages.size()));
        return;
    }
    const auto *interfaceLanguage = provider<LanguageProvider>();
    const QString uiLocale = interfaceLanguage ? interfaceLanguage->locale() : u"en"_s;
    const QString key = u"subname_"_s + uiLocale;
    const QJsonArray entries = UIUtils::getConfigLanguages().value_or(QJsonArray());
    // The second number is the length of the voice list as the log shows it.
    LoggerUtils::d(u"load language:%1, %2"_s.arg(entries.size()).arg(m_voices ? voicesText(*m_voices).size() : 0));

    QList<LanguageChoice> rows;
    if (!entries.isEmpty()) {
        if (!synthesisMode()) {
            for (const QJsonValue entry : entries)
                rows.append(LanguageChoice::fromListEntry(entry.toObject(), key));
        } else {
            rows = speechLanguageChoices(*m_voices, entries, key);
        }
        std::stable_sort(rows.begin(), rows.end(),
                         [](const LanguageChoice &a, const LanguageChoice &b) { return a.name < b.name; });
    }
    m_uiLocale = uiLocale;
    m_languages = rows;
    showRows();
    LoggerUtils::d(u"=====load sources:%1"_s.arg(m_languages.size()));
}

void LandPage::showRows()
{
    for (qsizetype index = 0; index < m_languages.size(); ++index) {
        const QString name = m_languages.at(index).name;
        TapRow *row = m_list->addChoice(name, name == m_selectedName, 48);
        row->setObjectName(u"languageRow%1"_s.arg(index));
        connect(row, &TapRow::tapped, this, [this, index] { _clickLanguageItem(int(index)); });
    }
    QList<QWidget *> focusOrder{m_titleBar->backButton()};
    for (TapRow *row : m_list->rows())
        focusOrder.append(row);
    setFocusOrder(focusOrder);
    // The screen opened on its back arrow before there were rows: unless the focus has moved on
    // since, it goes to the current choice.
    if (focusWidget() == m_titleBar->backButton())
        m_list->focusCurrentRow();
}

void LandPage::_clickLanguageItem(int index)
{
    if (m_languages.isEmpty() || index < 0 || index >= m_languages.size()) {
        LoggerUtils::d(u"click language index is illegal:%1, "_s.arg(index) + boolText(synthesisMode()));
        return;
    }
    const LanguageChoice &choice = m_languages.at(index);
    const QString json = choice.toJson();
    if (synthesisMode()) {
        SharedPreUtils::setSynthesisLanguage(json);
        LoggerUtils::d(u"click synthesis language: "_s + json);
    } else {
        SharedPreUtils::setScanLanguage(json);
        LoggerUtils::d(u"click scan language: "_s + json);
    }
    if (Navigator *navigator = this->navigator())
        navigator->pop(QVariant::fromValue(choice));
}

} // namespace scrivio
