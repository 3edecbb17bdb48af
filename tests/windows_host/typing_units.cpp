// Typing through SendInput, run under Wine: the key events a text becomes, the chunks a run
// types and what stops it, and texts typed into a multi-line EDIT control that has the
// keyboard focus, read back from the control.
//   typing_units   (needs a display: Wine's X11 driver under xvfb-run)
#include "send_input_typing.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

int failures = 0;

void fail(const char *what, const char *detail = "")
{
    ++failures;
    std::fprintf(stderr, "FAIL: %s%s\n", what, detail);
}

std::string unitsInHex(std::u16string_view text)
{
    std::string hex;
    char unit[8];
    for (char16_t c : text) {
        std::snprintf(unit, sizeof(unit), " %04x", static_cast<unsigned>(c));
        hex += unit;
    }
    return hex;
}

// One key as keyEventsForText should send it: pressed, then released.
struct Key {
    WORD virtualKey;
    WORD scanCode;
    bool unicode;
};
constexpr Key unicodeKey(char16_t unit)
{
    return {0, static_cast<WORD>(unit), true};
}
constexpr Key kEnter{VK_RETURN, 0x1C, false};
constexpr Key kTab{VK_TAB, 0x0F, false};

bool sameEvent(const INPUT &event, const Key &key, bool up)
{
    const DWORD flags = (key.unicode ? KEYEVENTF_UNICODE : 0) | (up ? KEYEVENTF_KEYUP : 0);
    return event.type == INPUT_KEYBOARD && event.ki.wVk == key.virtualKey && event.ki.wScan == key.scanCode
        && event.ki.dwFlags == flags && event.ki.time == 0 && event.ki.dwExtraInfo == 0;
}

void keyEventCases()
{
    struct Case {
        const char *name;
        std::u16string_view text;
        std::vector<Key> keys;
    };
    const Case cases[] = {
        {"empty", u"", {}},
        {"ASCII", u"ab", {unicodeKey(u'a'), unicodeKey(u'b')}},
        {"accented and CJK", u"\u00fc\u65e5", {unicodeKey(0x00fc), unicodeKey(0x65e5)}},
        {"outside the BMP: the surrogate pair's two units", u"\U0001F600", {unicodeKey(0xd83d), unicodeKey(0xde00)}},
        {"line feed", u"\n", {kEnter}},
        {"carriage return and line feed: one Enter", u"\r\n", {kEnter}},
        {"lone carriage return", u"\r", {kEnter}},
        {"line feed then carriage return: two line breaks", u"\n\r", {kEnter, kEnter}},
        {"CR before CRLF", u"a\r\r\nb", {unicodeKey(u'a'), kEnter, kEnter, unicodeKey(u'b')}},
        {"tab", u"a\tb", {unicodeKey(u'a'), kTab, unicodeKey(u'b')}},
        {"other control characters left out", std::u16string_view(u"\0\b\x1b\x7f!", 5), {unicodeKey(u'!')}},
        {"space and the first characters past DEL are text",
         u" \x80\xa0",
         {unicodeKey(u' '), unicodeKey(0x80), unicodeKey(0xa0)}},
    };
    for (const Case &c : cases) {
        const std::vector<INPUT> events = scrivio::win32::keyEventsForText(c.text);
        bool same = events.size() == 2 * c.keys.size();
        for (std::size_t index = 0; same && index < c.keys.size(); ++index)
            same = sameEvent(events[2 * index], c.keys[index], false)
                && sameEvent(events[2 * index + 1], c.keys[index], true);
        if (!same)
            fail("key events: ", c.name);
    }
}

// What typeText hands to SendInput, which takes as many events of each call as it is told.
struct SentCall {
    std::vector<INPUT> events;
    int size;
};
std::vector<SentCall> sentCalls;
constexpr UINT kTakeAll = UINT(-1);
UINT taken = kTakeAll;

UINT WINAPI recordSend(UINT count, LPINPUT events, int size)
{
    sentCalls.push_back({std::vector<INPUT>(events, events + count), size});
    return taken == kTakeAll ? count : taken;
}

bool sameEvents(const std::vector<INPUT> &a, const std::vector<INPUT> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t index = 0; index < a.size(); ++index) {
        if (a[index].type != b[index].type || a[index].ki.wVk != b[index].ki.wVk
            || a[index].ki.wScan != b[index].ki.wScan || a[index].ki.dwFlags != b[index].ki.dwFlags)
            return false;
    }
    return true;
}

void sendCases()
{
    struct Case {
        const char *name;
        std::u16string_view text;
        UINT taken;
        bool expected;
        std::size_t expectedCalls;
    };
    const std::u16string_view text = u"caf\u00e9\n\U0001F600\t!";
    const Case cases[] = {
        {"all taken: true, in one call", text, kTakeAll, true, 1},
        {"input refused (none taken): false, not retried", text, 0, false, 1},
        {"part taken: false, not retried", text, 5, false, 1},
        {"empty text: nothing to send", u"", kTakeAll, true, 0},
        {"only control characters: nothing to send", u"\b\x1b", kTakeAll, true, 0},
    };
    for (const Case &c : cases) {
        sentCalls.clear();
        taken = c.taken;
        if (scrivio::win32::typeText(c.text, recordSend) != c.expected)
            fail("typeText's answer: ", c.name);
        if (sentCalls.size() != c.expectedCalls)
            fail("calls of SendInput: ", c.name);
        else if (c.expectedCalls == 1
                 && (sentCalls[0].size != sizeof(INPUT)
                     || !sameEvents(sentCalls[0].events, scrivio::win32::keyEventsForText(c.text))))
            fail("events handed to SendInput: ", c.name);
    }
}

void chunkCases()
{
    struct Case {
        const char *name;
        std::u16string_view text;
        std::size_t units;
        std::vector<std::u16string_view> chunks;
    };
    const Case cases[] = {
        {"even", u"abcdef", 3, {u"abc", u"def"}},
        {"the last one shorter", u"abcde", 2, {u"ab", u"cd", u"e"}},
        {"a surrogate pair is not cut", u"a\U0001F600b", 2, {u"a", u"\U0001F600", u"b"}},
        {"CR LF is not cut", u"a\r\nb", 2, {u"a", u"\r\n", u"b"}},
        {"LF CR may be: two line breaks", u"a\n\rb", 2, {u"a\n", u"\rb"}},
        {"empty", u"", 2, {}},
    };
    for (const Case &c : cases) {
        if (scrivio::win32::typingChunks(c.text, c.units) != c.chunks)
            fail("chunks: ", c.name);
    }
}

// A keyboard and a desktop of the test's own for typeInChunks: what is held and which window
// is in the foreground change with the number of chunks sent.
struct FakeDesktop {
    int heldKey = 0;
    std::size_t heldFromChunk = 0;
    int heldLooks = 0; // looks at the key that find it down, then it is up; -1: never up
    bool toggledCapsLock = false;
    bool foregroundMovesAfterFirstChunk = false;
} desktop;

SHORT WINAPI fakeKeyState(int virtualKey)
{
    if (virtualKey == VK_CAPITAL)
        return desktop.toggledCapsLock ? 1 : 0;
    if (virtualKey != desktop.heldKey || sentCalls.size() < desktop.heldFromChunk || desktop.heldLooks == 0)
        return 0;
    if (desktop.heldLooks > 0)
        --desktop.heldLooks;
    return static_cast<SHORT>(0x8000);
}

HWND WINAPI fakeForeground()
{
    const bool moved = desktop.foregroundMovesAfterFirstChunk && !sentCalls.empty();
    return reinterpret_cast<HWND>(moved ? 2 : 1);
}

void runCases()
{
    using scrivio::win32::TypingResult;
    struct Case {
        const char *name;
        FakeDesktop desktop;
        bool stopAfterFirstChunk;
        TypingResult expected;
        std::size_t expectedChunks;
    };
    const Case cases[] = {
        {"nothing in the way: every chunk", {}, false, TypingResult::Typed, 3},
        {"stop requested", {}, true, TypingResult::Stopped, 1},
        {"another window in the foreground", {0, 0, 0, false, true}, false, TypingResult::Stopped, 1},
        {"Escape down", {VK_ESCAPE, 1, -1}, false, TypingResult::Stopped, 1},
        {"Ctrl held at the start, then released", {VK_CONTROL, 0, 3}, false, TypingResult::Typed, 3},
        {"Shift held for a while mid-run", {VK_SHIFT, 1, 3}, false, TypingResult::Typed, 3},
        {"Alt held past the wait", {VK_MENU, 0, -1}, false, TypingResult::Stopped, 0},
        {"a Windows key held past the wait, mid-run", {VK_LWIN, 2, -1}, false, TypingResult::Stopped, 2},
        {"Caps Lock on: typed as it is", {0, 0, 0, true}, false, TypingResult::Typed, 3},
    };
    const std::u16string text(3 * scrivio::win32::kUnitsPerChunk, u'a');
    for (const Case &c : cases) {
        sentCalls.clear();
        taken = kTakeAll;
        desktop = c.desktop;
        scrivio::win32::TypingSystem system{recordSend, fakeKeyState, fakeForeground, 50};
        const TypingResult result = scrivio::win32::typeInChunks(
            text, [&] { return c.stopAfterFirstChunk && !sentCalls.empty(); }, system);
        if (result != c.expected)
            fail("how the run ended: ", c.name);
        if (sentCalls.size() != c.expectedChunks) {
            fail("chunks sent: ", c.name);
            continue;
        }
        std::vector<INPUT> sent;
        for (const SentCall &call : sentCalls)
            sent.insert(sent.end(), call.events.begin(), call.events.end());
        const std::u16string_view typed(text.data(), c.expectedChunks * scrivio::win32::kUnitsPerChunk);
        if (!sameEvents(sent, scrivio::win32::keyEventsForText(typed)))
            fail("the events of the chunks sent: ", c.name);
    }
}

// A window holding a multi-line EDIT control, which takes Enter and Tab as text.
class EditWindow {
public:
    EditWindow()
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        RegisterClassW(&windowClass);
        m_window = CreateWindowExW(0, kClassName, L"typing target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 600, 400,
                                   nullptr, nullptr, windowClass.hInstance, nullptr);
        m_edit = CreateWindowExW(0, L"EDIT", L"",
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, 0,
                                 0, 580, 360, m_window, nullptr, windowClass.hInstance, nullptr);
    }
    ~EditWindow()
    {
        DestroyWindow(m_window);
        UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
    }
    EditWindow(const EditWindow &) = delete;
    EditWindow &operator=(const EditWindow &) = delete;

    bool created() const { return m_edit != nullptr; }
    HWND window() const { return m_window; }

    // Brings the window to the front with the keyboard focus in the control.
    bool focus()
    {
        const ULONGLONG deadline = GetTickCount64() + 30000;
        while (GetTickCount64() < deadline) {
            SetForegroundWindow(m_window);
            SetFocus(m_edit);
            pumpFor(50);
            if (GetForegroundWindow() == m_window && GetFocus() == m_edit)
                return true;
        }
        return false;
    }

    void clear() { SetWindowTextW(m_edit, L""); }

    std::u16string text() const
    {
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(m_edit)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(m_edit, text.data(), static_cast<int>(text.size()))));
        return {text.begin(), text.end()};
    }

    // Input is handled in the order it was sent, and the characters a key press makes are
    // posted messages, handled before any later input: once a key sent after the text has
    // come through, the whole text has. Answers false if it never comes.
    static bool waitForTypedInput()
    {
        INPUT marker[2]{};
        for (INPUT &event : marker) {
            event.type = INPUT_KEYBOARD;
            event.ki.wVk = kMarkerKey;
        }
        marker[1].ki.dwFlags = KEYEVENTF_KEYUP;
        if (SendInput(2, marker, sizeof(INPUT)) != 2)
            return false;
        const ULONGLONG deadline = GetTickCount64() + 60000;
        while (GetTickCount64() < deadline) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
                if (message.message == WM_KEYUP && message.wParam == kMarkerKey)
                    return true;
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        }
        return false;
    }

private:
    static constexpr const wchar_t *kClassName = L"ScrivioTypingTarget";
    // A key few keyboards have, which an EDIT control ignores.
    static constexpr WORD kMarkerKey = VK_F24;

public:
    static void pumpFor(DWORD milliseconds)
    {
        const ULONGLONG end = GetTickCount64() + milliseconds;
        MSG message;
        do {
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        } while (GetTickCount64() < end);
    }

    HWND m_window = nullptr;
    HWND m_edit = nullptr;
};

void typingIntoAnEditControl()
{
    EditWindow window;
    if (!window.created()) {
        fail("no window for the EDIT control (Wine shows windows on an X display: run under xvfb-run)");
        return;
    }
    if (!window.focus()) {
        fail("the EDIT control's window does not get the keyboard focus");
        return;
    }
    struct Case {
        const char *name;
        std::u16string_view text;
        std::u16string_view expected;
    };
    // A long text: over a thousand events in one call.
    std::u16string longText;
    std::u16string longExpected;
    for (int line = 0; line < 50; ++line) {
        longText += u"Gr\u00fc\u00dfe \u65e5\u672c \U0001F600\n";
        longExpected += u"Gr\u00fc\u00dfe \u65e5\u672c \U0001F600\r\n";
    }
    // An EDIT control keeps a line break as "\r\n".
    const Case cases[] = {
        {"accents", u"Gr\u00fc\u00dfe, na\u00efve caf\u00e9", u"Gr\u00fc\u00dfe, na\u00efve caf\u00e9"},
        {"Japanese", u"\u65e5\u672c\u8a9e\u306e\u6587\u7ae0\u3092\u30b9\u30ad\u30e3\u30f3",
         u"\u65e5\u672c\u8a9e\u306e\u6587\u7ae0\u3092\u30b9\u30ad\u30e3\u30f3"},
        {"emoji outside the BMP", u"smile \U0001F600 \U0001F58A.", u"smile \U0001F600 \U0001F58A."},
        {"line breaks of every kind", u"one\ntwo\r\nthree\rfour", u"one\r\ntwo\r\nthree\r\nfour"},
        {"tab", u"name\tvalue", u"name\tvalue"},
        {"control characters do not act",
         u"ab\b\x1b"
         u"c",
         u"abc"},
        {"all together", u"Caf\u00e9\t\u65e5\u672c\n\U0001F600 end", u"Caf\u00e9\t\u65e5\u672c\r\n\U0001F600 end"},
        {"a long text", longText, longExpected},
    };
    for (const Case &c : cases) {
        window.clear();
        // Typed from another thread, as the injector does: input goes to the focused window
        // whichever thread sends it.
        bool sent = false;
        std::thread([&] { sent = scrivio::win32::typeText(c.text); }).join();
        if (!sent) {
            fail("typeText answered false: ", c.name);
            continue;
        }
        if (!EditWindow::waitForTypedInput()) {
            fail("the typed keys were not all handled: ", c.name);
            continue;
        }
        const std::u16string typed = window.text();
        if (typed != c.expected) {
            fail("typed into the EDIT control: ", c.name);
            std::fprintf(stderr, "  expected%s\n  got     %s\n", unitsInHex(c.expected).c_str(),
                         unitsInHex(typed).c_str());
        }
    }
}

void sendKey(WORD virtualKey, bool up)
{
    INPUT event{};
    event.type = INPUT_KEYBOARD;
    event.ki.wVk = virtualKey;
    event.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &event, sizeof(INPUT));
}

// A run typed from another thread while this one handles the windows' messages; between
// chunks, betweenChunks is done on this thread, with the keys sent so far all handled.
scrivio::win32::TypingResult typeWhilePumping(std::u16string_view text, DWORD modifierWaitMs,
                                              const std::function<void()> &betweenChunks = {})
{
    std::atomic<int> checks = 0;
    std::atomic<bool> asked = false;
    std::atomic<bool> answered = false;
    std::atomic<bool> done = false;
    scrivio::win32::TypingResult result = scrivio::win32::TypingResult::Failed;
    std::thread typist([&] {
        scrivio::win32::TypingSystem system;
        system.modifierWaitMs = modifierWaitMs;
        result = scrivio::win32::typeInChunks(
            text,
            [&] {
                if (++checks == 2 && betweenChunks) {
                    asked = true;
                    while (!answered)
                        Sleep(5);
                }
                return false;
            },
            system);
        done = true;
    });
    while (!done) {
        if (asked && !answered) {
            EditWindow::waitForTypedInput();
            betweenChunks();
            answered = true;
        }
        EditWindow::pumpFor(10);
    }
    typist.join();
    return result;
}

// What Wine shows of the rules that stop a run or hold it back: the foreground window and the
// state of keys sent with SendInput, which GetAsyncKeyState reports.
void stoppingARunOfTyping()
{
    using scrivio::win32::TypingResult;
    EditWindow first;
    EditWindow second;
    if (!first.created() || !second.created() || !first.focus()) {
        fail("no EDIT control with the keyboard focus to type into");
        return;
    }
    const std::u16string text(3 * scrivio::win32::kUnitsPerChunk, u'x');
    const std::u16string firstChunk = text.substr(0, scrivio::win32::kUnitsPerChunk);

    // Another window in the foreground after the first chunk: it gets nothing.
    bool moved = false;
    if (typeWhilePumping(text, 3000, [&] { moved = second.focus(); }) != TypingResult::Stopped)
        fail("the run went on in another window in the foreground");
    EditWindow::waitForTypedInput();
    if (!moved)
        fail("the second window did not come to the foreground");
    if (first.text() != firstChunk || !second.text().empty())
        fail("what the windows got when the foreground changed after the first chunk");

    // Escape down: nothing typed.
    first.clear();
    if (!first.focus()) {
        fail("the EDIT control's window does not get the keyboard focus again");
        return;
    }
    sendKey(VK_ESCAPE, false);
    const TypingResult escaped = typeWhilePumping(text, 3000);
    sendKey(VK_ESCAPE, true);
    EditWindow::waitForTypedInput();
    if (escaped != TypingResult::Stopped || !first.text().empty())
        fail("the run went on with Escape down");

    // Ctrl held: the run waits, then types all of the text once it is released; held past the
    // wait, it stops with nothing typed.
    first.clear();
    sendKey(VK_CONTROL, false);
    const TypingResult heldPastTheWait = typeWhilePumping(text, 100);
    if (heldPastTheWait != TypingResult::Stopped)
        fail("the run typed with Ctrl held past the wait");
    std::thread releaser([] {
        Sleep(300);
        sendKey(VK_CONTROL, true);
    });
    const TypingResult released = typeWhilePumping(text, 10000);
    releaser.join();
    EditWindow::waitForTypedInput();
    if (released != TypingResult::Typed || first.text() != text)
        fail("the text typed once Ctrl was released");
}

} // namespace

int wmain()
{
    keyEventCases();
    sendCases();
    chunkCases();
    runCases();
    typingIntoAnEditControl();
    stoppingARunOfTyping();
    if (failures == 0)
        std::puts("typing units: all passed");
    return failures == 0 ? 0 : 1;
}
