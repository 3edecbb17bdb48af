#include "my_app.h"

#include "l10n/app_localization_delegate.h"
#include "l10n/interface_languages.h"
#include "l10n/qt_translations.h"
#include "l10n/s.h"
#include "my_home_page.h"
#include "navigation/navigator.h"
#include "scrivio/platform/app_data_folder.h"
#include "scrivio/service_registry.h"
#include "state/ble_result_provider.h"
#include "state/ble_state_provider.h"
#include "state/language_provider.h"
#include "state/pen_link_owner.h"
#include "state/reading_look.h"
#include "state/scan_library.h"
#include "state/scan_retention.h"
#include "state/scanned_session.h"
#include "state/session_file.h"
#include "state/type_into_apps_provider.h"
#include "theme/app_theme.h"
#include "theme/theme_follower.h"
#include "utils/idle_memory_trim.h"
#include "utils/last_chance_save.h"
#include "utils/logger_utils.h"
#include "utils/shared_pre_utils.h"
#include "utils/ui_utils.h"
#include "widgets/announcer.h"
#include "widgets/enter_activates_buttons.h"
#include "widgets/toast_overlay.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QTextDocument>
#include <QWindow>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

// How long the program is quiet before memory freed by large work goes back to the system:
// past a save of the text, which follows a change by a second.
constexpr std::chrono::seconds kMemoryTrimQuiet{3};

// The window may be a top-level of its own or sit inside the host's native window.
void bringToFront(QWidget *window)
{
#ifdef Q_OS_WIN
    if (const HWND topLevel = GetAncestor(reinterpret_cast<HWND>(window->winId()), GA_ROOT)) {
        if (IsIconic(topLevel))
            ShowWindow(topLevel, SW_RESTORE);
        SetForegroundWindow(topLevel);
        return;
    }
#endif
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

} // namespace

// What the user is told of a fault of the scan library.
QString libraryProblemText(ScanLibrary::Problem problem, const QString &detail)
{
    switch (problem) {
    case ScanLibrary::Problem::keptAside:
        return S::current().text_library_kept_aside(detail);
    case ScanLibrary::Problem::newerVersion:
        return S::current().text_library_read_only();
    case ScanLibrary::Problem::diskFull:
        return S::current().text_library_disk_full();
    case ScanLibrary::Problem::notSaved:
        break;
    }
    return S::current().text_library_not_saved();
}

const QStringList MyApp::kSupportedLocales = interfaceLanguageCodes();

MyApp::MyApp(AppOptions options, QWidget *parent)
    : QWidget(parent)
    , m_languageProvider(new LanguageProvider(this))
    , m_bleStateProvider(new BLEStateProvider(this))
    , m_bleResultProvider(new BLEResultProvider(this))
    , m_typeIntoAppsProvider(new TypeIntoAppsProvider(this))
    , m_readingLook(new ReadingLook(this))
    , m_penLink(new PenLinkOwner(m_bleStateProvider, m_bleResultProvider, m_typeIntoAppsProvider, this))
    , m_navigator(new Navigator(this))
    , m_overlay(new ToastOverlay(this))
    , m_announcer(new Announcer(this))
    , m_memoryTrim(new IdleMemoryTrim(kMemoryTrimQuiet, this))
{
    setWindowTitle(u"Scrivio"_s);
    applyAppTheme();
    new ThemeFollower(m_readingLook, this);
    QApplication::instance()->installEventFilter(new EnterActivatesButtons(this));

    m_overlay->raise();

    // The text of the last run is back before any screen shows it.
    const auto appData = ServiceRegistry::instance().get<platform::AppDataFolder>();
    if (appData && !appData->path().isEmpty()) {
        m_session = new ScannedSession(m_bleResultProvider->textModel(),
                                       QDir(appData->path()).filePath(QLatin1String(session_file::kFileName)), this);
        new LastChanceSave([session = m_session] { session->flush(); }, m_session);
        openScanLibrary(QDir(appData->path()).filePath(QLatin1String(ScanLibrary::kFileName)));
    }

    // Copies of the text, for its log lines and for saving it, are megabytes when it is long.
    connect(m_bleResultProvider->textModel(), &QTextDocument::contentsChanged, m_memoryTrim, &IdleMemoryTrim::poke);
    m_memoryTrim->poke(); // after the start, and the text restored with it

    connect(m_languageProvider, &LanguageProvider::changed, this, &MyApp::applyConfiguration);
    applyConfiguration();
    // Once the scan is in the text, where a screen reader finds it after hearing of it.
    connect(m_penLink, &PenLinkOwner::scanReceived, m_announcer, &Announcer::scanArrived, Qt::DirectConnection);

    m_navigator->setRoot(new MyHomePage(options.launchDuration, options.launchTicker));
}

MyApp::~MyApp()
{
    // The last changes are saved while the scanned text still exists.
    delete m_session;
}

QString MyApp::resolveLocale(const QString &locale)
{
    LoggerUtils::d(u"locale resolution callback:"_s + locale);
    return locale;
}

void MyApp::anotherStart(const QStringList &arguments)
{
    LoggerUtils::d(
        u"another start: "_s
        + QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact)));
    bringToFront(window());
}

void MyApp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_navigator->setGeometry(rect());
    m_overlay->setGeometry(rect());
}

void MyApp::openScanLibrary(const QString &path)
{
    m_library = new ScanLibrary(path, this);
    connect(m_library, &ScanLibrary::problem, this, [](ScanLibrary::Problem problem, const QString &detail) {
        UIUtils::showToast(libraryProblemText(problem, detail));
    });
    m_library->applyRetention(retentionNamed(SharedPreUtils::getScanRetention().value_or(QString())),
                              QDateTime::currentDateTimeUtc());
    m_penLink->setLibrary(m_library);
}

void MyApp::applyConfiguration()
{
    const QString locale = resolveLocale(m_languageProvider->locale());
    QLocale::setDefault(QLocale(locale));
    setLocale(QLocale(locale));
    AppLocalizationDelegate::load(locale);
    installQtTranslations(locale);
    QEvent languageChange(QEvent::LanguageChange);
    QCoreApplication::sendEvent(this, &languageChange);
}

} // namespace scrivio
