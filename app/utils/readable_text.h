#pragma once

#include <QString>

namespace scrivio::readable_text {

// A control character that must not reach a reader as it is: the C0 controls but tab, line
// feed and carriage return, DEL, and the C1 controls (U+0080 to U+009F, which terminals may
// also act on). A NUL would end the text for assistive technology, and an escape would act
// on the terminal of whoever prints an export or a log.
constexpr bool isHiddenControl(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || (c >= 0x7f && c <= 0x9f);
}

// The text with each hidden control as U+FFFD, the mark the pen link already gives bytes it
// cannot decode: one sign for "a character that cannot be shown", which every font used here
// draws and screen readers name. Returns the text itself (no copy) when it has none.
QString cleaned(const QString &text);

} // namespace scrivio::readable_text
