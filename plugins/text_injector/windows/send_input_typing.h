// Typing text into the focused window of whichever program has the keyboard, through
// SendInput. Plain Win32, so that it builds and is tested without Qt.
#pragma once

#include <windows.h>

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

} // namespace scrivio::win32
