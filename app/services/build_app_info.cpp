#include "build_app_info.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <vector>
#endif

namespace scrivio {

#ifdef Q_OS_WIN
std::optional<QString> BuildAppInfo::productVersion() const
{
    wchar_t executable[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, executable, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return std::nullopt;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(executable, &handle);
    if (size == 0)
        return std::nullopt;
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(executable, 0, size, block.data()))
        return std::nullopt;
    struct Translation {
        WORD language;
        WORD codePage;
    } *translations = nullptr;
    UINT translationsSize = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translations),
                        &translationsSize)
        || translationsSize < sizeof(Translation))
        return std::nullopt;
    wchar_t query[64];
    swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\ProductVersion", translations[0].language,
             translations[0].codePage);
    wchar_t *version = nullptr;
    UINT versionLength = 0;
    if (!VerQueryValueW(block.data(), query, reinterpret_cast<void **>(&version), &versionLength) || versionLength == 0)
        return std::nullopt;
    return QString::fromWCharArray(version);
}
#else
std::optional<QString> BuildAppInfo::productVersion() const
{
    return QStringLiteral(SCRIVIO_PRODUCT_VERSION);
}
#endif

} // namespace scrivio
