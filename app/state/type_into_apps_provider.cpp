#include "type_into_apps_provider.h"

#include "l10n/s.h"
#include "scrivio/service_registry.h"
#include "utils/logger_utils.h"
#include "utils/shared_pre_utils.h"
#include "utils/ui_utils.h"

#include <QGuiApplication>
#include <QPointer>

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
    if (!isOn() || text.isEmpty())
        return;
    m_queue.push_back(text);
    if (!m_typing)
        typeQueue(); // runs until the queue is empty
}

QCoro::Task<> TypeIntoAppsProvider::typeQueue()
{
    m_typing = true;
    const QPointer<TypeIntoAppsProvider> self(this);
    while (!m_queue.empty()) {
        const QString text = m_queue.front();
        m_queue.pop_front();
        // Asked at its turn: the user may have come back to Scrivio meanwhile.
        if (scrivioHasFocus())
            continue;
        const auto typing = typingService();
        if (!typing) {
            m_queue.clear();
            break;
        }
        const bool typed = co_await typing->type(text);
        if (!self)
            co_return;
        if (!typed)
            LoggerUtils::d(u"type into apps failed: "_s + text);
    }
    m_typing = false;
}

bool TypeIntoAppsProvider::scrivioHasFocus()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive || QGuiApplication::focusWindow() != nullptr;
}

} // namespace scrivio
