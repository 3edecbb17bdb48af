#include "xdo_typing.h"

#include "spare_keys.h"
#include "typing_plan.h"

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unordered_set>

extern "C" {
#include <X11/keysym.h>
#include <xdo.h>
}

namespace scrivio {

namespace {

using namespace std::chrono_literals;

// Between keystrokes, in microseconds. Keystrokes of bound keys queue up in the X server and
// are all delivered: none was lost without a delay (tests/text_injector_plugin).
constexpr unsigned int kKeystrokeDelay = 0;
// How long a batch's bindings stay after its last keystroke before the keymap changes again:
// a program translates the keystrokes with the keymap it reads when it handles the change, so
// it must have handled the binding before the keys are bound anew or released. Qt programs
// took up to 200 ms here to take up a change.
constexpr auto kBindingsKept = 300ms;

// libxdo decodes the text with mbsrtowcs in the thread's locale, which may not be UTF-8 (a
// "C" locale decodes ASCII only); the thread decodes in C.UTF-8 for the time it types.
class Utf8Decoding {
public:
    Utf8Decoding()
        : m_locale(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{}))
    {
        if (m_locale)
            m_previous = uselocale(m_locale);
    }
    ~Utf8Decoding()
    {
        if (!m_locale)
            return;
        uselocale(m_previous);
        freelocale(m_locale);
    }
    Utf8Decoding(const Utf8Decoding &) = delete;
    Utf8Decoding &operator=(const Utf8Decoding &) = delete;

private:
    locale_t m_locale;
    locale_t m_previous = LC_GLOBAL_LOCALE;
};

// The modifier keys held and Caps Lock, released for as long as it lives and restored then.
class ModifiersReleased {
public:
    ModifiersReleased(const Libxdo &library, const xdo_t *context)
        : m_library(library)
        , m_context(context)
        , m_capsLock((library.xdo_get_input_state(context) & LockMask) != 0)
    {
        m_library.xdo_get_active_modifiers(m_context, &m_held, &m_heldCount);
        m_library.xdo_clear_active_modifiers(m_context, CURRENTWINDOW, m_held, m_heldCount);
    }
    ~ModifiersReleased()
    {
        m_library.xdo_set_active_modifiers(m_context, CURRENTWINDOW, m_held, m_heldCount);
        if (m_capsLock && (m_library.xdo_get_input_state(m_context) & LockMask) == 0)
            m_library.xdo_send_keysequence_window(m_context, CURRENTWINDOW, "Caps_Lock", 0);
        free(m_held); // NOLINT(cppcoreguidelines-no-malloc): libxdo allocates it with malloc
    }
    ModifiersReleased(const ModifiersReleased &) = delete;
    ModifiersReleased &operator=(const ModifiersReleased &) = delete;

private:
    const Libxdo &m_library;
    const xdo_t *m_context;
    const bool m_capsLock;
    charcodemap_t *m_held = nullptr;
    int m_heldCount = 0;
};

// What ends a run between two chunks, besides a request to stop: the focus moving to another
// window, or Escape held down.
class Interruptions {
public:
    Interruptions(const Libxdo &library, Display *display)
        : m_library(library)
        , m_display(display)
        , m_focus(focusedWindow())
        , m_escape(library.XKeysymToKeycode(display, XK_Escape))
    {
    }

    bool any() const { return focusedWindow() != m_focus || escapeDown(); }

private:
    Window focusedWindow() const
    {
        Window window = 0;
        int revertTo = 0;
        m_library.XGetInputFocus(m_display, &window, &revertTo);
        return window;
    }
    bool escapeDown() const
    {
        char keys[32] = {};
        m_library.XQueryKeymap(m_display, keys);
        return m_escape != 0 && (keys[m_escape / 8] & (1 << (m_escape % 8))) != 0;
    }

    const Libxdo &m_library;
    Display *m_display;
    const Window m_focus;
    const KeyCode m_escape;
};

} // namespace

void typeWithXdo(const Libxdo &library, const QString &text, const std::function<bool()> &stopRequested,
                 const std::function<void(platform::TextInjector::Outcome)> &sent)
{
    using Outcome = platform::TextInjector::Outcome;
    // The spare keys belong to the display, whoever types: one text at a time in this process.
    static std::mutex typing;
    const std::lock_guard oneAtATime(typing);
    const Utf8Decoding utf8;
    xdo_t *keymapReader = library.xdo_new(nullptr);
    if (!keymapReader) {
        sent(Outcome::Failed);
        return;
    }
    std::unordered_set<char32_t> keymap;
    for (int index = 0; index < keymapReader->charcodes_len; ++index)
        keymap.insert(char32_t(keymapReader->charcodes[index].key));
    SpareKeys spareKeys(library, keymapReader->xdpy);
    const TypingPlan plan = planTyping(
        text, [&keymap](char32_t character) { return keymap.contains(character); }, spareKeys.count());

    const Interruptions interruptions(library, keymapReader->xdpy);
    bool typed = plan.complete;
    bool stopped = false;
    bool bound = false;
    {
        const ModifiersReleased released(library, keymapReader);
        for (const TypingBatch &batch : plan.batches) {
            if (!batch.toBind.empty()) {
                if (bound)
                    std::this_thread::sleep_for(kBindingsKept);
                typed = spareKeys.bind(keyLevels(batch.toBind)) && typed;
                bound = true;
            }
            // A new context reads the keymap with the batch's characters bound.
            xdo_t *typist = library.xdo_new(nullptr);
            if (!typist) {
                typed = false;
                continue;
            }
            // The chunks are passed as C strings: the plan holds no NUL to cut them short.
            for (const std::string &chunk : typingChunks(batch.utf8, kCharactersPerChunk)) {
                stopped = stopRequested() || interruptions.any();
                if (stopped)
                    break;
                typed =
                    library.xdo_enter_text_window(typist, CURRENTWINDOW, chunk.c_str(), kKeystrokeDelay) == 0 && typed;
            }
            library.xdo_free(typist);
            if (stopped)
                break;
        }
    }
    sent(stopped ? Outcome::Stopped : typed ? Outcome::Typed : Outcome::Failed);
    if (bound) {
        std::this_thread::sleep_for(kBindingsKept);
        spareKeys.release();
    }
    library.xdo_free(keymapReader);
}

} // namespace scrivio
