#include "type_into_apps_provider.h"

#include "l10n/s.h"
#include "scrivio/service_registry.h"
#include "utils/logger_utils.h"
#include "utils/shared_pre_utils.h"
#include "utils/typed_text.h"
#include "utils/ui_utils.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <utility>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

std::shared_ptr<platform::TextInjector> typingService()
{
    return ServiceRegistry::instance().get<platform::TextInjector>();
}

} // namespace

TypeIntoAppsProvider::TypeIntoAppsProvider(QObject *parent)
    : QObject(parent)
    , m_storedOn(SharedPreUtils::getTypeIntoApps().value_or(false))
{
    if (!qGuiApp)
        return;
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            stopForScrivio();
    });
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
        if (window)
            stopForScrivio();
    });
}

std::optional<TypeIntoAppsProvider::Support> TypeIntoAppsProvider::support() const
{
    if (const auto typing = typingService())
        return typing->support();
    return std::nullopt;
}

QString TypeIntoAppsProvider::unavailableReason() const
{
    switch (support().value_or(Support::Supported)) {
    case Support::Supported:
        return QString();
    case Support::WaylandSession:
        return S::current().text_type_into_apps_wayland();
    case Support::LibraryMissing:
        return S::current().text_type_into_apps_no_library();
    case Support::NoDisplay:
        return S::current().text_type_into_apps_no_display();
    }
    return QString();
}

bool TypeIntoAppsProvider::isOn() const
{
    return m_storedOn && support() == Support::Supported;
}

void TypeIntoAppsProvider::setOn(bool on)
{
    LoggerUtils::d(u"type into apps: "_s + (on ? u"on"_s : u"off"_s));
    // Kept for this run even when the store fails (which the user is told).
    SharedPreUtils::setTypeIntoApps(on);
    m_storedOn = on;
    if (!on)
        m_queue.clear();
    emit changed();
    if (on && isOn()) {
        // A deliberate switch on asks again, even about a pen refused earlier in this run.
        const std::optional<TrustedPen> pen = TrustedPen::load();
        if (pen && !pen->confirmed) {
            m_refused.reset();
            askToConfirm(*pen);
        }
    }
}

void TypeIntoAppsProvider::tellIfUnavailable()
{
    const QString reason = unavailableReason();
    if (!m_storedOn || reason.isEmpty() || m_told)
        return;
    m_told = true;
    UIUtils::showToast(reason);
}

void TypeIntoAppsProvider::typeScan(const QString &text)
{
    if (!isOn() || text.isEmpty() || !penConfirmed())
        return;
    const QString typed = typedText(text, SharedPreUtils::getTypeLineBreaks().value_or(false),
                                    SharedPreUtils::getTypeAfterScan().value_or(QString()));
    if (typed.isEmpty())
        return;
    if (typed.size() > kMaxTypedLength) {
        LoggerUtils::d(u"type into apps: scan too long to type: %1 UTF-16 units"_s.arg(typed.size()));
        UIUtils::showToast(S::current().text_scan_too_long_to_type());
        return;
    }
    if (m_queue.size() >= kMaxWaitingScans) {
        m_queue.pop_front();
        ++m_dropped; // told once the scan under way ends, for all dropped meanwhile
    }
    m_queue.push_back({text, typed});
    if (!m_typing)
        typeQueue(); // runs until the queue is empty
}

void TypeIntoAppsProvider::answerConfirmation(bool yes)
{
    const std::optional<TrustedPen> asked = std::exchange(m_asked, std::nullopt);
    std::optional<TrustedPen> pen = TrustedPen::load();
    LoggerUtils::d(u"type into apps: typing from the pen "_s + (yes ? u"confirmed"_s : u"refused"_s));
    if (!yes) {
        m_refused = asked ? asked->id : pen ? pen->id : QString();
        return;
    }
    // Only the pen the user was asked about; another one remembered meanwhile is asked about
    // at its first scan.
    if (!pen || (asked && pen->id != asked->id))
        return;
    pen->confirmed = true;
    TrustedPen::remember(*pen);
}

bool TypeIntoAppsProvider::penConfirmed()
{
    const std::optional<TrustedPen> pen = TrustedPen::load();
    if (pen && pen->confirmed)
        return true;
    if (pen)
        askToConfirm(*pen);
    return false;
}

void TypeIntoAppsProvider::askToConfirm(const TrustedPen &pen)
{
    if (m_asked || m_refused == pen.id)
        return;
    m_asked = pen;
    emit confirmationWanted(pen.name, pen.id);
}

QCoro::Task<> TypeIntoAppsProvider::typeQueue()
{
    m_typing = true;
    const QPointer<TypeIntoAppsProvider> self(this);
    while (!m_queue.empty()) {
        const Waiting next = m_queue.front();
        m_queue.pop_front();
        // Asked at its turn: the user may have come back to Scrivio meanwhile.
        if (scrivioHasFocus())
            continue;
        const auto typing = typingService();
        if (!typing) {
            m_queue.clear();
            break;
        }
        m_typingNow = typing;
        const platform::TextInjector::Outcome outcome = co_await typing->type(next.typed);
        if (!self)
            co_return;
        m_typingNow.reset();
        tellDropped();
        if (outcome == platform::TextInjector::Outcome::Failed)
            LoggerUtils::d(u"type into apps failed: "_s + next.scan);
        if (outcome == platform::TextInjector::Outcome::Stopped) {
            LoggerUtils::d(u"type into apps stopped, waiting scans dropped: %1"_s.arg(m_queue.size()));
            m_queue.clear();
            UIUtils::showToast(S::current().text_typing_stopped());
        }
    }
    m_typing = false;
}

void TypeIntoAppsProvider::tellDropped()
{
    if (m_dropped == 0)
        return;
    LoggerUtils::d(u"type into apps: queue full, oldest waiting scans dropped: %1"_s.arg(m_dropped));
    m_dropped = 0;
}

void TypeIntoAppsProvider::stopForScrivio()
{
    if (m_typingNow)
        m_typingNow->stop();
}

bool TypeIntoAppsProvider::scrivioHasFocus()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive || QGuiApplication::focusWindow() != nullptr;
}

} // namespace scrivio
