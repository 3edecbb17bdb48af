/*
 * Builds the screen with the program's name, version, web address and agreements, and opens what
 * the links point to. The constructor lays out the widgets once; build() fills in their texts and
 * runs again when the version is known or the language changes. Each link starts a coroutine that
 * waits for the opening to finish and shows a toast when it fails.
 */
#include "about_page.h"

#include "l10n/s.h"
#include "navigation/navigator.h"
#include "scrivio/platform/asset_bundle.h"
#include "scrivio/service_registry.h"
#include "utils/file_utils.h"
#include "utils/logger_utils.h"
#include "utils/ui_utils.h"
#include "widgets/link_button.h"
#include "widgets/title_bar.h"

#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

// The button has no parent yet; the layout it is added to gives it one, and with that its owner.
LinkButton *link(const QString &name)
{
    auto *link = new LinkButton;
    link->setObjectName(name);
    return link;
}

} // namespace

aboutPage::aboutPage(QWidget *parent)
    : Page(parent)
    , m_titleBar(new TitleBar(this))
    , m_name(new QLabel(this))
    , m_version(new QLabel(this))
    , m_copyright(new QLabel(this))
    // The links join the screen where the layouts place them, so that assistive technology reads
    // the screen from top to bottom.
    , m_url(link(u"webSite"_s))
    , m_agreement(link(u"userAgreement"_s))
    , m_policy(link(u"privacyPolicy"_s))
{
    setObjectName(u"aboutPage"_s);
    setAutoFillBackground(true);
    m_version->setObjectName(u"versionLine"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_titleBar);
    auto *panel = new QWidget(this);
    panel->setFixedHeight(200);
    auto *lines = new QVBoxLayout(panel);
    for (QLabel *line : {m_name, m_version, m_copyright}) {
        line->setAlignment(Qt::AlignHCenter);
        lines->addWidget(line);
    }
    lines->addWidget(m_url, 0, Qt::AlignHCenter);
    QFont title = m_name->font();
    // Relative to the current font: 10 pt becomes 16 pt.
    title.setPointSizeF(title.pointSizeF() * 1.6);
    title.setBold(true);
    m_name->setFont(title);
    layout->addWidget(panel);
    layout->addStretch();
    layout->addWidget(m_agreement, 0, Qt::AlignHCenter);
    layout->addWidget(m_policy, 0, Qt::AlignHCenter);
    layout->addSpacing(24);

    connect(m_titleBar, &TitleBar::back, this, [this] {
        // Looked up at the click, as the screen may have no navigator above it while its
        // constructor runs.
        if (Navigator *navigator = this->navigator())
            navigator->pop();
    });
    connect(m_url, &LinkButton::clicked, this, [this] { openWebSite(); });
    connect(m_agreement, &LinkButton::clicked, this,
            [this] { _openAgreementPage(u"assets/agreement/user_agreement.html"_s); });
    connect(m_policy, &LinkButton::clicked, this,
            [this] { _openAgreementPage(u"assets/agreement/privacy_agreement.html"_s); });
    // Comes after the layouts have taken in the links: setTabOrder needs both widgets in the same
    // window.
    setFocusOrder({m_titleBar->backButton(), m_url, m_agreement, m_policy});
    build();
    _initVersion();
}

void aboutPage::_initVersion()
{
    // Without a version name the line keeps the initial 1.0.0 that the first build() showed.
    if (const auto version = UIUtils::getVersionName()) {
        versionText = *version;
        build();
    }
}

QCoro::Task<> aboutPage::openWebSite()
{
    // Nothing after this co_await touches a member, so the result may arrive when the screen has
    // gone.
    const bool opened = co_await FileUtils::openURL();
    if (!opened) {
        LoggerUtils::d(u"无法打开 "_s + S::current().text_url());
        UIUtils::showToast(S::current().text_link_not_opened(S::current().text_url()));
    }
}

QString aboutPage::agreementPath(const QString &assetName)
{
    // A name that does not end in privacy_agreement.html gives the user agreement; the folders
    // before the file name play no part.
    const QString file =
        assetName.endsWith(u"privacy_agreement.html"_s) ? u"privacy_agreement.html"_s : u"user_agreement.html"_s;
    const auto assets = ServiceRegistry::instance().get<platform::AssetBundle>();
    if (!assets)
        return {};
    return QDir::toNativeSeparators(assets->filePath(u"assets/agreement/"_s + file));
}

// Takes the name by value: the coroutine still reads it after the co_await, when the caller's
// temporary string is gone.
QCoro::Task<> aboutPage::_openAgreementPage(QString assetName)
{
    const QString path = agreementPath(assetName);
    bool opened = false;
    if (path.isEmpty())
        LoggerUtils::d(u"open agreement failed: no asset bundle"_s);
    else
        opened = co_await FileUtils::openFile(path);
    // Still false both when there is no path and when opening fails, so either way a toast names
    // the document.
    if (!opened) {
        const S &texts = S::current();
        const bool policy = assetName.endsWith(u"privacy_agreement.html"_s);
        UIUtils::showToast(texts.text_link_not_opened(policy ? texts.text_user_policy() : texts.text_user_agreement()));
    }
}

void aboutPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        build();
    Page::changeEvent(event);
}

void aboutPage::build()
{
    const S &texts = S::current();
    m_titleBar->setTitle(texts.text_about());
    setAccessibleName(texts.text_about());
    m_name->setText(texts.title_app_name());
    m_version->setText(texts.text_version(versionText));
    m_copyright->setText(texts.text_copyright());
    m_url->setText(texts.text_url());
    m_agreement->setText(texts.text_user_agreement());
    m_policy->setText(texts.text_user_policy());
}

} // namespace scrivio
