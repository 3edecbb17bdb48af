// The host's pure parts, run under Wine: the command line as UTF-8 arguments, and the
// title-bar theme read from the registry.
#include "command_line.h"
#include "title_bar_theme.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int failures = 0;

template <typename Actual, typename Expected>
void check(const char *what, const Actual &actual, const Expected &expected)
{
    if (actual == expected)
        return;
    ++failures;
    std::fprintf(stderr, "FAIL: %s\n", what);
}

void wideToUtf8Cases()
{
    struct Case {
        const char *name;
        const wchar_t *text;
        std::string expected;
    };
    const wchar_t highAlone[] = {L'a', 0xD800, L'b', 0};
    const wchar_t lowAlone[] = {0xDC00, 0};
    const wchar_t highAtEnd[] = {L'x', 0xDBFF, 0};
    const Case cases[] = {
        {"null", nullptr, ""},
        {"empty", L"", ""},
        {"ascii", L"plain", "plain"},
        {"latin and CJK", L"\u00e9t\u00e9 \u65e5\u672c", "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac"},
        {"surrogate pair", L"\U0001F58A", "\xf0\x9f\x96\x8a"},
        {"unpaired high surrogate", highAlone, ""},
        {"unpaired low surrogate", lowAlone, ""},
        {"high surrogate at the end", highAtEnd, ""},
    };
    for (const Case &c : cases)
        check(c.name, WideToUtf8(c.text), c.expected);
}

void argumentCases()
{
    using Arguments = std::vector<std::string>;
    struct Case {
        const char *name;
        const wchar_t *commandLine;
        Arguments expected;
    };
    const Case cases[] = {
        {"program only", L"Scrivio.exe", {}},
        {"quoted program path", L"\"C:\\Program Files\\Scrivio\\Scrivio.exe\"", {}},
        {"two plain", L"Scrivio.exe one two", {"one", "two"}},
        {"spaces collapse", L"Scrivio.exe   one \t two  ", {"one", "two"}},
        {"quoted with space", L"Scrivio.exe \"two words\" x", {"two words", "x"}},
        {"escaped quote", L"Scrivio.exe say\\\"hi\\\"", {"say\"hi\""}},
        {"backslashes before a quote", L"Scrivio.exe \"a\\\\\" b", {"a\\", "b"}},
        {"backslashes elsewhere stay", L"Scrivio.exe C:\\dir\\file.txt", {"C:\\dir\\file.txt"}},
        {"empty quoted", L"Scrivio.exe \"\" z", {"", "z"}},
        {"non-ASCII", L"Scrivio.exe \u00fcber \u6587", {"\xc3\xbc" "ber", "\xe6\x96\x87"}},
    };
    for (const Case &c : cases)
        check(c.name, ArgumentsFromCommandLine(c.commandLine), c.expected);
}

struct AttributeCall {
    DWORD attribute;
    DWORD value;
    DWORD size;
};
std::vector<AttributeCall> attributeCalls;

HRESULT WINAPI recordAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size)
{
    attributeCalls.push_back({attribute, *static_cast<const DWORD *>(value), size});
    return S_OK;
}

void titleBarCases()
{
    const wchar_t *key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    struct Case {
        const char *name;
        bool present;
        DWORD light;
        size_t expectedCalls;
        DWORD expectedDark;
    };
    const Case cases[] = {
        {"light theme off: dark title bar", true, 0, 1, 1},
        {"light theme on: light title bar", true, 1, 1, 0},
        {"any other value counts as light", true, 7, 1, 0},
        {"value absent: title bar left alone", false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        if (c.present)
            RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", REG_DWORD, &c.light, sizeof(c.light));
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme");
        attributeCalls.clear();
        ApplyTitleBarTheme(nullptr, recordAttribute);
        check(c.name, attributeCalls.size(), c.expectedCalls);
        if (!attributeCalls.empty() && c.expectedCalls == 1) {
            check(c.name, attributeCalls[0].attribute, DWORD{20});
            check(c.name, attributeCalls[0].value, c.expectedDark);
            check(c.name, attributeCalls[0].size, DWORD{4});
        }
    }
    // A value of another type is not a theme choice.
    RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", REG_SZ, L"0", 4);
    attributeCalls.clear();
    ApplyTitleBarTheme(nullptr, recordAttribute);
    check("text value: title bar left alone", attributeCalls.size(), size_t{0});
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme");
}

} // namespace

int main()
{
    wideToUtf8Cases();
    argumentCases();
    titleBarCases();
    if (failures == 0)
        std::puts("host units: all passed");
    return failures == 0 ? 0 : 1;
}
