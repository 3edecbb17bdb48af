#include "x11_session.h"

using namespace Qt::StringLiterals;

namespace scrivio {

platform::TextInjector::Support x11SessionSupport(const QProcessEnvironment &environment, const QString &qtPlatform)
{
    using Support = platform::TextInjector::Support;
    if (environment.value(u"XDG_SESSION_TYPE"_s).compare(u"wayland"_s, Qt::CaseInsensitive) == 0
        || !environment.value(u"WAYLAND_DISPLAY"_s).isEmpty() || qtPlatform.startsWith(u"wayland"_s))
        return Support::WaylandSession;
    if (environment.value(u"DISPLAY"_s).isEmpty())
        return Support::NoDisplay;
    return Support::Supported;
}

} // namespace scrivio
