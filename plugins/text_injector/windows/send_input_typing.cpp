#include "send_input_typing.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace scrivio::win32 {

namespace {

// Scan codes of Enter and Tab (scan code set 1), the same on every keyboard layout; programs
// that read the scan code of a key, not only its virtual key, see the real one.
constexpr WORD kReturnScanCode = 0x1C;
constexpr WORD kTabScanCode = 0x0F;

INPUT keyEvent(WORD virtualKey, WORD scanCode, DWORD flags)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = scanCode;
    input.ki.dwFlags = flags;
    return input;
}

void addKeyPress(std::vector<INPUT> &events, WORD virtualKey, WORD scanCode, DWORD flags)
{
    events.push_back(keyEvent(virtualKey, scanCode, flags));
    events.push_back(keyEvent(virtualKey, scanCode, flags | KEYEVENTF_KEYUP));
}

bool isOtherControlCharacter(char16_t unit)
{
    return unit < u' ' || unit == u'\x7f';
}

bool isDown(const TypingSystem &system, int virtualKey)
{
    return (static_cast<unsigned short>(system.keyState(virtualKey)) & 0x8000) != 0;
}

bool modifierDown(const TypingSystem &system)
{
    for (const int key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN, VK_RWIN}) {
        if (isDown(system, key))
            return true;
    }
    return false;
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}

} // namespace

std::vector<INPUT> keyEventsForText(std::u16string_view text)
{
    std::vector<INPUT> events;
    events.reserve(2 * text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char16_t unit = text[index];
        if (unit == u'\r' || unit == u'\n') {
            if (unit == u'\r' && index + 1 < text.size() && text[index + 1] == u'\n')
                ++index;
            addKeyPress(events, VK_RETURN, kReturnScanCode, 0);
        } else if (unit == u'\t') {
            addKeyPress(events, VK_TAB, kTabScanCode, 0);
        } else if (!isOtherControlCharacter(unit)) {
            addKeyPress(events, 0, static_cast<WORD>(unit), KEYEVENTF_UNICODE);
        }
    }
    return events;
}

bool typeText(std::u16string_view text)
{
    return typeText(text, SendInput);
}

bool typeText(std::u16string_view text, InputSender send)
{
    std::vector<INPUT> events;
    try {
        events = keyEventsForText(text);
    } catch (const std::exception &) { // a text too long to hold its events
        return false;
    }
    // One call for the whole text: SendInput inserts one call's events serially, with nothing
    // the user types or another program sends in between, so the text arrives in one piece.
    if (events.empty())
        return true;
    if (events.size() > std::numeric_limits<UINT>::max())
        return false;
    const UINT count = static_cast<UINT>(events.size());
    return send(count, events.data(), sizeof(INPUT)) == count;
}

std::vector<std::u16string_view> typingChunks(std::u16string_view text, std::size_t units)
{
    std::vector<std::u16string_view> chunks;
    while (!text.empty()) {
        std::size_t length = std::min(std::max<std::size_t>(units, 2), text.size());
        const bool splitsPair = length < text.size()
            && (isHighSurrogate(text[length - 1]) || (text[length - 1] == u'\r' && text[length] == u'\n'));
        if (splitsPair)
            --length;
        chunks.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return chunks;
}

TypingResult typeInChunks(std::u16string_view text, const std::function<bool()> &stopRequested,
                          const TypingSystem &system)
{
    const HWND foreground = system.foregroundWindow();
    const auto interrupted = [&] {
        return stopRequested() || system.foregroundWindow() != foreground || isDown(system, VK_ESCAPE);
    };
    bool typed = true;
    for (const std::u16string_view chunk : typingChunks(text, kUnitsPerChunk)) {
        if (interrupted())
            return TypingResult::Stopped;
        const ULONGLONG deadline = GetTickCount64() + system.modifierWaitMs;
        while (modifierDown(system)) {
            if (GetTickCount64() >= deadline || interrupted())
                return TypingResult::Stopped;
            Sleep(10);
        }
        typed = typeText(chunk, system.send) && typed;
    }
    return typed ? TypingResult::Typed : TypingResult::Failed;
}

} // namespace scrivio::win32
