#pragma once

#include <memory>

// The types of libxdo and libX11 that pass through here, declared without their headers:
// Xlib's macros (None, Bool, Status, ...) clash with Qt's names.
struct xdo;
// NOLINTBEGIN(bugprone-reserved-identifier): Xlib's own names for its structures
struct _XDisplay;
struct _XkbDesc;
struct _XkbMapChanges;
// NOLINTEND(bugprone-reserved-identifier)

namespace scrivio {

// libxdo, loaded at run time, so that the program starts on a machine without it. Besides
// libxdo's own functions it finds those of the libX11 that libxdo was loaded with: the XKB
// calls that bind characters to spare keys (see spare_keys.h).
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

    _XkbDesc *(*XkbGetMap)(_XDisplay *display, unsigned int which, unsigned int device) = nullptr;
    int (*XkbChangeMap)(_XDisplay *display, _XkbDesc *keyboard, _XkbMapChanges *changes) = nullptr;
    unsigned long *(*XkbResizeKeySyms)(_XkbDesc *keyboard, int key, int needed) = nullptr;
    void (*XkbFreeKeyboard)(_XkbDesc *keyboard, unsigned int which, int freeAll) = nullptr;
    int (*XSync)(_XDisplay *display, int discard) = nullptr;

private:
    Libxdo() = default;

    void *m_handle = nullptr;
};

} // namespace scrivio
