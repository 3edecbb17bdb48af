#include "libxdo.h"

#include <dlfcn.h>

#include <type_traits>

extern "C" {
#include <X11/XKBlib.h>
#include <xdo.h>
}

namespace scrivio {

namespace {

// The pointers above are declared without the headers; these hold them to the real signatures.
static_assert(std::is_same_v<decltype(&::xdo_new), decltype(Libxdo::xdo_new)>);
static_assert(std::is_same_v<decltype(&::xdo_free), decltype(Libxdo::xdo_free)>);
static_assert(std::is_same_v<decltype(&::xdo_enter_text_window), decltype(Libxdo::xdo_enter_text_window)>);
static_assert(std::is_same_v<decltype(&::xdo_send_keysequence_window), decltype(Libxdo::xdo_send_keysequence_window)>);
static_assert(std::is_same_v<decltype(&::xdo_get_input_state), decltype(Libxdo::xdo_get_input_state)>);
static_assert(std::is_same_v<decltype(&::xdo_get_active_modifiers), decltype(Libxdo::xdo_get_active_modifiers)>);
static_assert(std::is_same_v<decltype(&::xdo_clear_active_modifiers), decltype(Libxdo::xdo_clear_active_modifiers)>);
static_assert(std::is_same_v<decltype(&::xdo_set_active_modifiers), decltype(Libxdo::xdo_set_active_modifiers)>);
static_assert(std::is_same_v<decltype(&::XkbGetMap), decltype(Libxdo::XkbGetMap)>);
static_assert(std::is_same_v<decltype(&::XkbChangeMap), decltype(Libxdo::XkbChangeMap)>);
static_assert(std::is_same_v<decltype(&::XkbResizeKeySyms), decltype(Libxdo::XkbResizeKeySyms)>);
static_assert(std::is_same_v<decltype(&::XkbFreeKeyboard), decltype(Libxdo::XkbFreeKeyboard)>);
static_assert(std::is_same_v<decltype(&::XSync), decltype(Libxdo::XSync)>);
static_assert(std::is_same_v<decltype(&::XGetInputFocus), decltype(Libxdo::XGetInputFocus)>);
static_assert(std::is_same_v<decltype(&::XQueryKeymap), decltype(Libxdo::XQueryKeymap)>);
static_assert(std::is_same_v<decltype(&::XKeysymToKeycode), decltype(Libxdo::XKeysymToKeycode)>);

template<class Function>
bool resolve(void *handle, const char *name, Function &function)
{
    // dlsym searches the library and then the libraries it was loaded with (libX11 here).
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

} // namespace

std::shared_ptr<const Libxdo> Libxdo::load(const char *fileName)
{
    void *handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    std::shared_ptr<Libxdo> library(new Libxdo);
    library->m_handle = handle;
    const bool complete = resolve(handle, "xdo_new", library->xdo_new) && resolve(handle, "xdo_free", library->xdo_free)
        && resolve(handle, "xdo_enter_text_window", library->xdo_enter_text_window)
        && resolve(handle, "xdo_send_keysequence_window", library->xdo_send_keysequence_window)
        && resolve(handle, "xdo_get_input_state", library->xdo_get_input_state)
        && resolve(handle, "xdo_get_active_modifiers", library->xdo_get_active_modifiers)
        && resolve(handle, "xdo_clear_active_modifiers", library->xdo_clear_active_modifiers)
        && resolve(handle, "xdo_set_active_modifiers", library->xdo_set_active_modifiers)
        && resolve(handle, "XkbGetMap", library->XkbGetMap) && resolve(handle, "XkbChangeMap", library->XkbChangeMap)
        && resolve(handle, "XkbResizeKeySyms", library->XkbResizeKeySyms)
        && resolve(handle, "XkbFreeKeyboard", library->XkbFreeKeyboard) && resolve(handle, "XSync", library->XSync)
        && resolve(handle, "XGetInputFocus", library->XGetInputFocus)
        && resolve(handle, "XQueryKeymap", library->XQueryKeymap)
        && resolve(handle, "XKeysymToKeycode", library->XKeysymToKeycode);
    return complete ? library : nullptr;
}

Libxdo::~Libxdo()
{
    if (m_handle)
        dlclose(m_handle);
}

} // namespace scrivio
