// Stands in for dwmapi.dll (loaded instead of Wine's through a DLL override) to record the
// window attributes the host sets.
#include "record.h"

extern "C" __declspec(dllexport) HRESULT WINAPI DwmSetWindowAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size)
{
    const DWORD number = size == sizeof(DWORD) ? *static_cast<const DWORD *>(value) : 0xFFFFFFFF;
    record("dwm-attribute " + std::to_string(attribute) + " " + std::to_string(number));
    return S_OK;
}
