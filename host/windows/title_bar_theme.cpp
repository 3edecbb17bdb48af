#include "title_bar_theme.h"

#include <dwmapi.h>

namespace {

constexpr const wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t kAppsUseLightThemeValue[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD kUseImmersiveDarkMode = 20;
constexpr UINT_PTR kLightLook = 1;
constexpr UINT_PTR kDarkLook = 2;

} // namespace

void ApplyTitleBarTheme(HWND window)
{
    ApplyTitleBarTheme(window, DwmSetWindowAttribute);
}

void ApplyTitleBarTheme(HWND window, WindowAttributeSetter setAttribute)
{
    BOOL dark = FALSE;
    const auto look = window ? reinterpret_cast<UINT_PTR>(GetPropW(window, kTitleBarLookProperty)) : 0;
    if (look == kLightLook || look == kDarkLook) {
        dark = look == kDarkLook ? TRUE : FALSE;
    } else {
        DWORD lightTheme = 0;
        DWORD size = sizeof(lightTheme);
        if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue, RRF_RT_REG_DWORD, nullptr,
                         &lightTheme, &size)
            != ERROR_SUCCESS)
            return;
        dark = lightTheme == 0 ? TRUE : FALSE;
    }
    setAttribute(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
}

void ForgetTitleBarLook(HWND window)
{
    RemovePropW(window, kTitleBarLookProperty);
}
