// The Win32 half of setTitleBarLook, free of Qt so that the Windows host's tests run it.
#pragma once

#include <windows.h>

#include <dwmapi.h>

#include <optional>

namespace scrivio {

// The host's window reads the choice from this property when it themes its title bar again:
// 1 light, 2 dark; without it the host follows the system.
inline constexpr wchar_t kTitleBarLookProperty[] = L"ScrivioTitleBarLook";

inline void setRootTitleBarLook(HWND window, std::optional<bool> dark)
{
    const HWND root = GetAncestor(window, GA_ROOT);
    if (!root)
        return;
    if (!dark) {
        RemovePropW(root, kTitleBarLookProperty);
        // What the system sends when its theme changes: the host reads the system's choice again.
        SendMessageW(root, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        return;
    }
    SetPropW(root, kTitleBarLookProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(*dark ? 2 : 1)));
    // DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
    constexpr DWORD useImmersiveDarkMode = 20;
    const BOOL value = *dark ? TRUE : FALSE;
    DwmSetWindowAttribute(root, useImmersiveDarkMode, &value, sizeof(value));
}

} // namespace scrivio
