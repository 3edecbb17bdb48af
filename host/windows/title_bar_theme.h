// Dark or light title bar, following the system's "apps use light theme" choice.
#pragma once

#include <windows.h>

// The signature of DwmSetWindowAttribute.
using WindowAttributeSetter = HRESULT(WINAPI *)(HWND window, DWORD attribute, LPCVOID value, DWORD size);

// Reads the choice from the registry and sets the window's immersive dark mode attribute;
// leaves the title bar as it is when the choice cannot be read.
void ApplyTitleBarTheme(HWND window);
void ApplyTitleBarTheme(HWND window, WindowAttributeSetter setAttribute);
