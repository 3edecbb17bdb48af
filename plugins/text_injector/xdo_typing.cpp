#include "xdo_typing.h"

#include "spare_keys.h"
#include "typing_plan.h"

#include <chrono>
#include <clocale>
#include <mutex>
#include <thread>
#include <unordered_set>

extern "C" {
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

} // namespace

void typeWithXdo(const Libxdo &library, const QString &text, const std::function<void(bool typed)> &sent)
{
    // The spare keys belong to the display, whoever types: one text at a time in this process.
    static std::mutex typing;
    const std::lock_guard oneAtATime(typing);
    const Utf8Decoding utf8;
    xdo_t *keymapReader = library.xdo_new(nullptr);
    if (!keymapReader) {
        sent(false);
        return;
    }
    std::unordered_set<char32_t> keymap;
    for (int index = 0; index < keymapReader->charcodes_len; ++index)
        keymap.insert(char32_t(keymapReader->charcodes[index].key));
    SpareKeys spareKeys(library, keymapReader->xdpy);
    const TypingPlan plan = planTyping(
        text, [&keymap](char32_t character) { return keymap.contains(character); }, spareKeys.count());

    bool typed = plan.complete;
    bool bound = false;
    for (const TypingBatch &batch : plan.batches) {
        if (!batch.toBind.empty()) {
            if (bound)
                std::this_thread::sleep_for(kBindingsKept);
            typed = spareKeys.bind(keyLevels(batch.toBind)) && typed;
            bound = true;
        }
        // A new context reads the keymap with the batch's characters bound.
        xdo_t *typist = library.xdo_new(nullptr);
        typed = typist && library.xdo_enter_text_window(typist, CURRENTWINDOW, batch.utf8.c_str(), kKeystrokeDelay) == 0
            && typed;
        if (typist)
            library.xdo_free(typist);
    }
    sent(typed);
    if (bound) {
        std::this_thread::sleep_for(kBindingsKept);
        spareKeys.release();
    }
    library.xdo_free(keymapReader);
}

} // namespace scrivio
