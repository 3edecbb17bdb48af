#include "spare_keys.h"

extern "C" {
#include <X11/XKBlib.h>
}

namespace scrivio {

namespace {

// The keysym of a character: Latin-1 keysyms are their code points, all others the Unicode
// keysyms.
KeySym keysymOf(char32_t character)
{
    return character < 0x100 ? KeySym(character) : KeySym(0x01000000 + character);
}

} // namespace

SpareKeys::SpareKeys(const Libxdo &library, _XDisplay *display)
    : m_library(library)
    , m_display(display)
{
    XkbDescPtr keyboard = m_library.XkbGetMap(m_display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!keyboard)
        return;
    for (int keycode = keyboard->min_key_code; keycode <= keyboard->max_key_code; ++keycode) {
        if (XkbKeyNumGroups(keyboard, keycode) == 0)
            m_keycodes.push_back(keycode);
    }
    m_library.XkbFreeKeyboard(keyboard, 0, True);
}

bool SpareKeys::bind(const std::vector<KeyLevels> &keys)
{
    if (m_keycodes.empty() || keys.size() > m_keycodes.size())
        return keys.empty();
    XkbDescPtr keyboard = m_library.XkbGetMap(m_display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!keyboard)
        return false;
    for (std::size_t index = 0; index < m_keycodes.size(); ++index) {
        const int keycode = m_keycodes[index];
        XkbSymMapPtr symbols = &keyboard->map->key_sym_map[keycode];
        if (index >= keys.size()) {
            m_library.XkbResizeKeySyms(keyboard, keycode, 0);
            symbols->group_info = XkbSetNumGroups(0, 0);
            symbols->width = 0;
            continue;
        }
        KeySym *levels = m_library.XkbResizeKeySyms(keyboard, keycode, 2);
        if (!levels)
            continue;
        levels[0] = keysymOf(keys[index].plain);
        levels[1] = keysymOf(keys[index].shifted);
        symbols->kt_index[0] = XkbTwoLevelIndex;
        symbols->group_info = XkbSetNumGroups(0, 1);
        symbols->width = 2;
    }
    // One change for all of them: a program that follows the keymap reads it once.
    XkbMapChangesRec changes{};
    changes.changed = XkbKeySymsMask;
    changes.first_key_sym = KeyCode(m_keycodes.front());
    changes.num_key_syms = static_cast<unsigned char>(m_keycodes.back() - m_keycodes.front() + 1);
    const bool changed = m_library.XkbChangeMap(m_display, keyboard, &changes) == True;
    m_library.XkbFreeKeyboard(keyboard, 0, True);
    m_library.XSync(m_display, False);
    return changed;
}

bool SpareKeys::release()
{
    return bind({});
}

} // namespace scrivio
