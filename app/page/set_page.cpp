#include "set_page.h"

#include "about_page.h"
#include "l10n/interface_languages.h"
#include "l10n/s.h"
#include "navigation/navigator.h"
#include "page/reading_page.h"
#include "setland_page.h"
#include "state/language_provider.h"
#include "state/pen_link_owner.h"
#include "state/scan_retention.h"
#include "state/type_into_apps_provider.h"
#include "theme/app_theme.h"
#include "utils/ble/trusted_pen.h"
#include "utils/shared_pre_utils.h"
#include "utils/ui_utils.h"
#include "widgets/asset_images.h"
#include "widgets/question_dialog.h"
#include "widgets/tap_row.h"
#include "widgets/title_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

// The choices for what follows each typed scan, as stored, in the order they are offered.
const QStringList kAfterScanChoices{u"nothing"_s, u"space"_s, u"enter"_s, u"tab"_s};

// A thin line between entries; a plain widget, as a QFrame would be a window to assistive
// technology.
QWidget *separator(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    setThemeColor(line, QPalette::Window, &ThemeColors::divider);
    return line;
}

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
    setThemedPixmap(go, u"assets/images/bg_go.png"_s, QSize(16, 16), &ThemeColors::outline);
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
    , m_typingChoices(new QWidget(this))
    , m_afterScanLabel(new QLabel)
    , m_afterScan(new QComboBox)
    , m_lineBreaks(new QCheckBox)
    , m_forgetPenLabel(new QLabel)
    , m_aboutEntry(entry(this, m_aboutLabel, nullptr))
    , m_readingLabel(new QLabel)
    , m_readingEntry(entry(this, m_readingLabel, nullptr))
    , m_scanChoices(new QWidget(this))
    , m_retentionLabel(new QLabel)
    , m_retention(new QComboBox)
    , m_dictServerLabel(new QLabel)
    , m_dictServer(new QLineEdit)
    , m_forgetScansLabel(new QLabel)
{
    m_forgetScans = entry(this, m_forgetScansLabel, nullptr);
    m_forgetPen = entry(this, m_forgetPenLabel, nullptr);
    setObjectName(u"setPage"_s);
    setAutoFillBackground(true);
    m_languageName->setObjectName(u"languageName"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    m_readingEntry->setObjectName(u"readingEntry"_s);
    m_languageEntry->setObjectName(u"interfaceLanguageEntry"_s);
    m_aboutEntry->setObjectName(u"aboutEntry"_s);
    m_forgetPen->setObjectName(u"forgetPenEntry"_s);
    m_afterScan->setObjectName(u"typeAfterScan"_s);
    m_lineBreaks->setObjectName(u"typeLineBreaks"_s);
    m_afterScanLabel->setBuddy(m_afterScan);
    auto *typing = new QVBoxLayout(m_typingChoices);
    typing->setContentsMargins(16, 8, 16, 8);
    auto *afterScan = new QHBoxLayout;
    afterScan->addWidget(m_afterScanLabel, 1);
    afterScan->addWidget(m_afterScan);
    typing->addLayout(afterScan);
    typing->addWidget(m_lineBreaks);
    m_retention->setObjectName(u"scanRetention"_s);
    m_retentionLabel->setBuddy(m_retention);
    m_forgetScans->setObjectName(u"forgetScansEntry"_s);
    auto *scans = new QVBoxLayout(m_scanChoices);
    scans->setContentsMargins(0, 0, 0, 0);
    scans->setSpacing(0);
    auto *retention = new QHBoxLayout;
    retention->setContentsMargins(16, 8, 16, 8);
    retention->addWidget(m_retentionLabel, 1);
    retention->addWidget(m_retention);
    scans->addLayout(retention);
    // The dictionary server words are looked up on.
    m_dictServer->setObjectName(u"dictServer"_s);
    m_dictServerLabel->setBuddy(m_dictServer);
    auto *dictionary = new QHBoxLayout;
    dictionary->setContentsMargins(16, 8, 16, 8);
    dictionary->addWidget(m_dictServerLabel, 1);
    dictionary->addWidget(m_dictServer);
    scans->addLayout(dictionary);
    scans->addWidget(m_forgetScans);
    scans->addWidget(separator(this));
    layout->addWidget(m_readingEntry);
    layout->addWidget(separator(this));
    layout->addWidget(m_languageEntry);
    layout->addWidget(separator(this));
    layout->addWidget(m_typingChoices);
    layout->addWidget(m_forgetPen);
    layout->addWidget(separator(this));
    layout->addWidget(m_scanChoices);
    layout->addWidget(m_aboutEntry);
    layout->addStretch();
    setFocusOrder({m_titleBar->backButton(), m_readingEntry, m_languageEntry, m_afterScan, m_lineBreaks, m_forgetPen,
                   m_retention, m_dictServer, m_forgetScans, m_aboutEntry});

    connect(m_afterScan, &QComboBox::activated, this,
            [](int index) { SharedPreUtils::setTypeAfterScan(kAfterScanChoices.value(index)); });
    connect(m_lineBreaks, &QCheckBox::clicked, this, [](bool on) { SharedPreUtils::setTypeLineBreaks(on); });
    connect(m_forgetPen, &TapRow::tapped, this, &setPage::_forgetPen);
    connect(m_retention, &QComboBox::activated, this, [this](int index) {
        SharedPreUtils::setScanRetention(retentionNames().value(index));
        if (m_library)
            m_library->applyRetention(retentionNamed(retentionNames().value(index)), QDateTime::currentDateTimeUtc());
    });
    connect(m_forgetScans, &TapRow::tapped, this, [this] { forgetScans(); });
    connect(m_dictServer, &QLineEdit::editingFinished, this, [this] {
        const QString server = m_dictServer->text().trimmed();
        SharedPreUtils::setDictServer(server.isEmpty() ? u"localhost:2628"_s : server);
    });

    connect(m_titleBar, &TitleBar::back, this, [this] {
        if (Navigator *navigator = this->navigator())
            navigator->pop();
    });
    connect(m_languageEntry, &TapRow::tapped, this, [this] { openInterfaceLanguage(); });
    connect(m_readingEntry, &TapRow::tapped, this, [this] {
        if (Navigator *navigator = this->navigator())
            navigator->push(new ReadingPage);
    });
    connect(m_aboutEntry, &TapRow::tapped, this, [this] {
        if (Navigator *navigator = this->navigator())
            navigator->push(new aboutPage);
    });
}

void setPage::initState()
{
    m_penLink = provider<PenLinkOwner>();
    if (m_penLink)
        connect(m_penLink, &PenLinkOwner::trustChanged, this, &setPage::showTrustedPen);
    const auto *typing = provider<TypeIntoAppsProvider>();
    m_typingChoices->setVisible(typing && typing->support().has_value());
    m_library = provider<ScanLibrary>();
    m_scanChoices->setVisible(m_library != nullptr);
    build();
}

void setPage::_forgetPen()
{
    if (m_penLink)
        m_penLink->forgetPen();
    else
        TrustedPen::forget();
    showTrustedPen();
    UIUtils::showToast(S::current().text_pen_forgotten());
}

void setPage::showTypingChoices()
{
    m_afterScanLabel->setText(S::current().text_type_after_scan());
    const QSignalBlocker quiet(m_afterScan);
    m_afterScan->clear();
    m_afterScan->addItems({S::current().text_after_scan_nothing(), S::current().text_after_scan_space(),
                           S::current().text_after_scan_enter(), S::current().text_after_scan_tab()});
    m_afterScan->setAccessibleName(S::current().text_type_after_scan());
    m_afterScan->setCurrentIndex(
        std::max<qsizetype>(0, kAfterScanChoices.indexOf(SharedPreUtils::getTypeAfterScan().value_or(QString()))));
    m_lineBreaks->setText(S::current().text_type_line_breaks_as_enter());
    m_lineBreaks->setChecked(SharedPreUtils::getTypeLineBreaks().value_or(false));
}

void setPage::showTrustedPen()
{
    const auto pen = TrustedPen::load();
    if (pen) {
        m_forgetPenLabel->setText(S::current().text_forget_pen(pen->name));
        m_forgetPen->setAccessibleName(m_forgetPenLabel->text() + u" (" + pen->id + u')');
    } else if (m_forgetPen->hasFocus()) {
        m_aboutEntry->setFocus(); // the row goes away: the focus stays on the screen
    }
    m_forgetPen->setVisible(pen.has_value());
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
    m_readingLabel->setText(S::current().title_reading());
    m_readingEntry->setAccessibleName(S::current().title_reading());
    showLanguageName();
    showTypingChoices();
    showTrustedPen();
    showScanChoices();
}

void setPage::showScanChoices()
{
    const S &texts = S::current();
    m_retentionLabel->setText(texts.text_keep_scans());
    m_retention->setAccessibleName(texts.text_keep_scans());
    const QSignalBlocker quiet(m_retention);
    m_retention->clear();
    m_retention->addItems({texts.text_keep_forever(), texts.text_keep_year(), texts.text_keep_30_days()});
    m_retention->setCurrentIndex(
        std::max<qsizetype>(0, retentionNames().indexOf(SharedPreUtils::getScanRetention().value_or(QString()))));
    m_dictServerLabel->setText(texts.text_dict_server());
    m_dictServer->setAccessibleName(texts.text_dict_server());
    m_dictServer->setText(SharedPreUtils::getDictServer().value_or(QString()));
    m_forgetScansLabel->setText(texts.text_forget_scans());
    m_forgetScans->setAccessibleName(texts.text_forget_scans());
}

QCoro::Task<> setPage::forgetScans()
{
    if (!m_library)
        co_return;
    QPointer<setPage> self(this);
    const int count = m_library->count({});
    if (!co_await askUser(this, S::current().text_forget_scans_confirm(count), u"forgetScansQuestion"_s) || !self)
        co_return;
    if (m_library->forgetAll())
        UIUtils::showToast(S::current().text_history_deleted(count));
    else
        UIUtils::showToast(S::current().text_library_not_saved());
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
