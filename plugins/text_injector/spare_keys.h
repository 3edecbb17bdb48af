#pragma once

#include "libxdo.h"
#include "typing_plan.h"

#include <vector>

namespace scrivio {

// The keys of the display's keymap that carry no symbol, lent to characters the keymap lacks.
//
// libxdo types such a character by binding it to a spare key, pressing the key and unbinding
// it at once. A program reads the new keymap only when it handles the change, and by then the
// key is often unbound again: toolkits such as Qt lose most of those characters unless every
// keystroke waits tens of milliseconds. Binding a whole batch of characters beforehand, in one
// change of the keymap, lets libxdo type them as ordinary keys.
class SpareKeys {
public:
    SpareKeys(const Libxdo &library, _XDisplay *display);

    std::size_t count() const { return m_keycodes.size(); }
    // Binds the first keys.size() spare keys, each to its two characters, and leaves the other
    // spare keys without symbols. Answers whether the display took the change.
    bool bind(const std::vector<KeyLevels> &keys);
    // Every spare key without symbols again, as it was found.
    bool release();

private:
    const Libxdo &m_library;
    _XDisplay *m_display;
    std::vector<int> m_keycodes;
};

} // namespace scrivio
