// Typing text into the focused window of whichever program has the keyboard, through
// SendInput. Plain Win32, so that it builds and is tested without Qt.
#pragma once

#include <windows.h>

#include <functional>
#include <string_view>
#include <vector>

namespace scrivio::win32 {

// The key events that type text. Each UTF-16 unit is a KEYEVENTF_UNICODE key pressed and
// released (a character outside the Basic Multilingual Plane is a surrogate pair: two such
// keys), which types the character whatever the keyboard layout. A line break ("\n", "\r\n"
// or a lone "\r") is one press of Enter and a tab one press of Tab, as real keys, so that a
// program that acts on the key (a new paragraph, the next cell) does so. Other control
// characters are left out: as keystrokes they would be commands to the program (Backspace,
// Escape), not text.
std::vector<INPUT> keyEventsForText(std::u16string_view text);

// The signature of SendInput.
using InputSender = UINT(WINAPI *)(UINT count, LPINPUT events, int size);

// Sends the key events for text to the focused window; true when every event went in. Windows
// refuses input to a window of a program with a higher integrity level (one run as
// administrator) and SendInput then takes fewer events than it was given: that answers false,
// nothing is retried.
bool typeText(std::u16string_view text);
bool typeText(std::u16string_view text, InputSender send);

// Cuts text into pieces of at most units UTF-16 units (at least one character each), never
// inside a surrogate pair or a CR LF, which would each be typed as one.
std::vector<std::u16string_view> typingChunks(std::u16string_view text, std::size_t units);

// UTF-16 units typed between two looks at whether the run is to go on.
constexpr std::size_t kUnitsPerChunk = 48;

// How a typing run ended.
enum class TypingResult { Typed, Stopped, Failed };

// What a typing run asks of the system; tests give their own.
struct TypingSystem {
    InputSender send = SendInput;
    SHORT(WINAPI *keyState)(int virtualKey) = GetAsyncKeyState;
    HWND(WINAPI *foregroundWindow)() = GetForegroundWindow;
    // How long a run waits for the modifiers the user holds to be released.
    DWORD modifierWaitMs = 3000;
};

// Types text in chunks (typeText each). Before each chunk the run ends, Stopped, when
// stopRequested answers true, another window is in the foreground than at the start (the
// focus may move within the window: a Tab does that in a dialog), or Escape is down. A
// character key does not combine with the modifiers held, but Enter and Tab do (Shift+Tab,
// Ctrl+Enter), and a key held down meanwhile would with the typed ones: while Shift, Ctrl,
// Alt or a Windows key is down the run waits, up to modifierWaitMs, and then stops. Caps Lock
// changes no KEYEVENTF_UNICODE character, nor Enter or Tab, and is left as it is.
TypingResult typeInChunks(std::u16string_view text, const std::function<bool()> &stopRequested,
                          const TypingSystem &system = {});

} // namespace scrivio::win32
