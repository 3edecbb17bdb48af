// Dark or light title bar: the look the app chose for its window, else the system's "apps use
// light theme" choice.
#pragma once

#include <windows.h>

// The signature of DwmSetWindowAttribute.
using WindowAttributeSetter = HRESULT(WINAPI *)(HWND window, DWORD attribute, LPCVOID value, DWORD size);

// The window property through which the app chooses the look of the top-level window it sits
// in: 1 light, 2 dark; absent, the system's choice applies.
constexpr const wchar_t kTitleBarLookProperty[] = L"ScrivioTitleBarLook";

// Sets the window's immersive dark mode attribute from the app's choice, or when there is none
// from the registry; leaves the title bar as it is when the system's choice cannot be read.
void ApplyTitleBarTheme(HWND window);
void ApplyTitleBarTheme(HWND window, WindowAttributeSetter setAttribute);

// Removes the app's choice from the window, as a window's properties must be before it is gone.
void ForgetTitleBarLook(HWND window);
