#include "send_input_typing.h"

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

} // namespace scrivio::win32
