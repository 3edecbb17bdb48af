#include "my_home_page.h"

#include "navigation/navigator.h"
#include "page/home_page.h"
#include "page/launch_logo.h"
#include "state/language_provider.h"
#include "theme/app_theme.h"
#include "utils/logger_utils.h"
#include "utils/shared_pre_utils.h"
#include "utils/ui_utils.h"

#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

QPixmap loadLogo()
{
    QPixmap logo = launch_logo::take();
    if (logo.isNull())
        LoggerUtils::d(u"load launch image failed: "_s + QString::fromLatin1(MyHomePage::kLogoAsset));
    return logo;
}

} // namespace

MyHomePage::MyHomePage(std::chrono::milliseconds launchDuration, TickerFactory tickers, QWidget *parent)
    : Page(parent)
    , m_launchDuration(launchDuration)
    , m_tickers(std::move(tickers))
    , m_logo(loadLogo())
    , m_image(new QLabel(this))
{
    setObjectName(u"launchPage"_s);
    setAutoFillBackground(true);
    setThemeColor(this, QPalette::Window, &ThemeColors::window);

    m_image->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_image);
}

void MyHomePage::initState()
{
    // The hand-over does not depend on the language start-up: whatever happens there, the
    // home screen follows after the launch duration.
    _initLanguage();
    m_handOver = m_tickers();
    connect(m_handOver.get(), &Ticker::timeout, this, &MyHomePage::_openHomePage);
    m_handOver->start(m_launchDuration, Ticker::Repeat::Once);
}

void MyHomePage::paintEvent(QPaintEvent *event)
{
    Page::paintEvent(event);
    // The check for the select language writes the settings file on a first start, and a
    // write to disk can take a tenth of a second: it starts once the launch screen has been
    // drawn in its window (not in the frame drawn before the window shows), so the logo is
    // on screen first.
    if (isVisible() && !std::exchange(m_selectLanguageCheckStarted, true))
        QTimer::singleShot(0, this, &MyHomePage::_checkSelectLanguage);
}

void MyHomePage::_initLanguage()
{
    const auto code = SharedPreUtils::getAppLanguage();
    if (!code)
        return;
    if (auto *language = provider<LanguageProvider>())
        language->changeLanguage(UIUtils::getLocaleLanguage(*code));
}

void MyHomePage::_checkSelectLanguage()
{
    const auto selected = SharedPreUtils::getSelectLanguage();
    if (!selected || !selected->isEmpty())
        return;
    const auto languageId = UIUtils::getDefaultConfigLanguage();
    if (!languageId)
        return;
    LoggerUtils::d(u"set default select language:"_s + *languageId);
    if (!languageId->isEmpty())
        SharedPreUtils::setSelectLanguage(*languageId);
}

void MyHomePage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    scaleLogo();
}

void MyHomePage::scaleLogo()
{
    if (m_logo.isNull())
        return;
    // The whole logo, as large as the window allows, centred.
    const qreal ratio = devicePixelRatioF();
    QPixmap scaled = m_logo.scaled(size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    m_image->setPixmap(scaled);
}

void MyHomePage::_openHomePage()
{
    if (!std::exchange(m_selectLanguageCheckStarted, true))
        _checkSelectLanguage(); // the window never showed the launch screen
    LoggerUtils::d(u"==launch webview page "_s + QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s));
    if (Navigator *navigator = this->navigator())
        navigator->pushReplacement(new HomePage);
}

} // namespace scrivio
