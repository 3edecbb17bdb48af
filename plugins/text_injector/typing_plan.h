#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace scrivio {

// A stretch of text that libxdo types with one set of characters bound to spare keys.
struct TypingBatch {
    std::string utf8;             // line breaks as '\r', which libxdo types as Return
    std::vector<char32_t> toBind; // its characters that the keymap lacks, each once
};

// The two characters a spare key carries: one typed plainly, one with Shift.
struct KeyLevels {
    char32_t plain = 0;
    char32_t shifted = 0;
    bool operator==(const KeyLevels &) const = default;
};

// Cuts text into batches whose characters missing from the keymap fit on spareKeys keys,
// in the order of the text. Line breaks (CR LF, LF, CR, U+2028, U+2029) become '\r'; other
// control characters but Tab are left out: as keystrokes they would be commands (Escape,
// Backspace), and a NUL would end the text where libxdo reads it as a C string. Without
// spare keys such characters are left out and the plan is not complete: libxdo would bind each
// to key 0, which the X server refuses with an error that ends the program.
struct TypingPlan {
    std::vector<TypingBatch> batches;
    bool complete = true; // every character of the text is in a batch
};
TypingPlan planTyping(const QString &text, const std::function<bool(char32_t)> &inKeymap, std::size_t spareKeys);

// Cuts UTF-8 text into pieces of at most that many characters, never inside a character.
std::vector<std::string> typingChunks(const std::string &utf8, std::size_t characters);

// Puts characters on keys, two to a key. libxdo holds Shift for the capitals of Basic Latin and
// Latin-1 whatever the key, so those are always the shifted character of their key.
std::vector<KeyLevels> keyLevels(const std::vector<char32_t> &characters);

} // namespace scrivio
