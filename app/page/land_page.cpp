#include "land_page.h"

#include "l10n/s.h"
#include "navigation/navigator.h"
#include "state/speech_controller.h"
#include "state/language_provider.h"
#include "utils/logger_utils.h"
#include "utils/shared_pre_utils.h"
#include "utils/ui_utils.h"
#include "widgets/asset_images.h"
#include "widgets/row_list.h"
#include "widgets/tap_row.h"
#include "widgets/title_bar.h"

#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace scrivio {

LandPage::LandPage(QString selectedName, QString voicesJson, QWidget *parent)
    : Page(parent)
    , m_selectedName(std::move(selectedName))
    , m_voicesJson(std::move(voicesJson))
    , m_titleBar(new TitleBar(this))
{
    setObjectName(u"landPage"_s);
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(0xF3F3F3));
    setPalette(grey);
    connect(m_titleBar, &TitleBar::back, this, [this] {
        if (Navigator *navigator = this->navigator())
            navigator->pop();
    });

    m_list = new RowList;
    m_list->setObjectName(u"languageList"_s);
    m_list->setAutoFillBackground(true);
    QPalette white = m_list->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_list->setPalette(white);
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
    LoggerUtils::d(u"load language:%1, %2"_s.arg(entries.size()).arg(m_voicesJson.size()));

    QList<LanguageChoice> rows;
    if (!entries.isEmpty()) {
        if (!synthesisMode()) {
            for (const QJsonValue entry : entries)
                rows.append(LanguageChoice::fromListEntry(entry.toObject(), key));
        } else {
            QJsonParseError error;
            const QJsonDocument voices = QJsonDocument::fromJson(m_voicesJson.toUtf8(), &error);
            if (!voices.isArray()) {
                LoggerUtils::d(u"load source error:"_s
                               + (error.error != QJsonParseError::NoError ? error.errorString() : u"not a list"_s));
            }
            for (const QJsonValue voiceValue : voices.array()) {
                const QJsonObject voice = voiceValue.toObject();
                const QString locale = languageIdOfVoiceLocale(voice.value(u"locale"_s).toString());
                for (const QJsonValue entry : entries) {
                    const LanguageChoice language = LanguageChoice::fromListEntry(entry.toObject(), key);
                    LoggerUtils::d(u"load langId:"_s + language.id + u", "_s + locale);
                    if (language.id != locale)
                        continue;
                    const bool listed = std::any_of(rows.begin(), rows.end(),
                                                    [&](const LanguageChoice &row) { return row.id == language.id; });
                    if (listed)
                        break;
                    const QString voiceName = cleanVoiceName(voice.value(u"name"_s).toString());
                    const QString shown = voiceChoiceName(language.name, voiceName);
                    LoggerUtils::d(u"newName:"_s + shown + u", voice:"_s + voiceName + u", name:"_s + language.name);
                    rows.append(LanguageChoice{language.id, shown});
                    break;
                }
            }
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
    const QPixmap marker = assetPixmap(u"assets/images/ic_list_Selected20.png"_s, QSize(24, 24));
    for (qsizetype index = 0; index < m_languages.size(); ++index) {
        const QString name = m_languages.at(index).name;
        auto *row = new TapRow;
        row->setObjectName(u"languageRow%1"_s.arg(index));
        row->setAccessibleName(name);
        row->setFixedHeight(48);
        row->setFrameShape(QFrame::NoFrame);
        row->setStyleSheet(u"scrivio--TapRow { border-bottom: 1px solid #E6E0E9; }"_s);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(16, 0, 16, 0);
        rowLayout->addWidget(new QLabel(name, row), 1);
        if (name == m_selectedName) {
            auto *selected = new QLabel(row);
            selected->setObjectName(u"selectedMarker"_s);
            selected->setPixmap(marker);
            rowLayout->addWidget(selected);
            row->setSelected(true);
        }
        connect(row, &TapRow::tapped, this, [this, index] { _clickLanguageItem(int(index)); });
        m_list->addRow(row);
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
