#pragma once

#include <memory>

// The types of libxdo and libX11 that pass through here, declared without their headers:
// Xlib's macros (None, Bool, Status, ...) clash with Qt's names.
struct xdo;
struct charcodemap;
// NOLINTBEGIN(bugprone-reserved-identifier): Xlib's own names for its structures
struct _XDisplay;
struct _XkbDesc;
struct _XkbMapChanges;
// NOLINTEND(bugprone-reserved-identifier)

namespace scrivio {

// libxdo, loaded at run time, so that the program starts on a machine without it. Besides
// libxdo's own functions it finds those of the libX11 that libxdo was loaded with: the XKB
// calls that bind characters to spare keys (see spare_keys.h), and those that tell which window
// has the focus and which keys are down.
class Libxdo {
public:
    // Loads the library of that file name; nothing when it or any function is missing.
    static std::shared_ptr<const Libxdo> load(const char *fileName);
    ~Libxdo();
    Libxdo(const Libxdo &) = delete;
    Libxdo &operator=(const Libxdo &) = delete;

    xdo *(*xdo_new)(const char *display) = nullptr;
    void (*xdo_free)(xdo *context) = nullptr;
    int (*xdo_enter_text_window)(const xdo *context, unsigned long window, const char *text,
                                 unsigned int delay) = nullptr;
    int (*xdo_send_keysequence_window)(const xdo *context, unsigned long window, const char *keys,
                                       unsigned int delay) = nullptr;
    // The modifiers and mouse buttons in effect, as the masks of X11 (LockMask: Caps Lock is on).
    unsigned int (*xdo_get_input_state)(const xdo *context) = nullptr;
    // The modifier keys held down (in an array allocated with malloc), and keystrokes that
    // release or press them again. Releasing also releases the mouse buttons held and turns
    // Caps Lock off when it is on; pressing does not turn it on again, that is left to the caller.
    int (*xdo_get_active_modifiers)(const xdo *context, charcodemap **keys, int *count) = nullptr;
    int (*xdo_clear_active_modifiers)(const xdo *context, unsigned long window, charcodemap *keys, int count) = nullptr;
    int (*xdo_set_active_modifiers)(const xdo *context, unsigned long window, charcodemap *keys, int count) = nullptr;

    _XkbDesc *(*XkbGetMap)(_XDisplay *display, unsigned int which, unsigned int device) = nullptr;
    int (*XkbChangeMap)(_XDisplay *display, _XkbDesc *keyboard, _XkbMapChanges *changes) = nullptr;
    unsigned long *(*XkbResizeKeySyms)(_XkbDesc *keyboard, int key, int needed) = nullptr;
    void (*XkbFreeKeyboard)(_XkbDesc *keyboard, unsigned int which, int freeAll) = nullptr;
    int (*XSync)(_XDisplay *display, int discard) = nullptr;
    int (*XGetInputFocus)(_XDisplay *display, unsigned long *window, int *revertTo) = nullptr;
    int (*XQueryKeymap)(_XDisplay *display, char *keys) = nullptr;
    unsigned char (*XKeysymToKeycode)(_XDisplay *display, unsigned long keysym) = nullptr;

private:
    Libxdo() = default;

    void *m_handle = nullptr;
};

} // namespace scrivio
