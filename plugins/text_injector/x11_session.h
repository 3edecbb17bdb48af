#pragma once

#include "scrivio/platform/text_injector.h"

#include <QProcessEnvironment>
#include <QString>

namespace scrivio {

// Whether this session lets a program type into other programs through X11, judged from its
// environment and the name of Qt's platform plug-in; whether libxdo is there is asked apart.
//
// A Wayland session gives no program the keystrokes of another. That holds for a program on
// XWayland too (Qt's xcb platform there): its keystrokes would reach X11 programs only, and it
// cannot tell which window has the focus when that is a Wayland one. So any sign of Wayland
// (XDG_SESSION_TYPE=wayland, WAYLAND_DISPLAY set, Qt on wayland) counts as a Wayland session.
platform::TextInjector::Support x11SessionSupport(const QProcessEnvironment &environment, const QString &qtPlatform);

} // namespace scrivio
