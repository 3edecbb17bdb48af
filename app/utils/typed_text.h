#pragma once

#include <QString>

namespace scrivio {

// What is typed into another program for one scan: its printable text only, then what the user
// chose to follow each scan.
//
// Left out: the C0 and C1 controls and DEL (an Escape, a Backspace or a NUL would act in the
// focused program instead of being text), the Unicode noncharacters, the bidi embedding,
// override and isolate controls (they would reorder what the user sees there), private-use code
// points and lone surrogates. A surrogate pair (an emoji) stays. Each line break (CR, LF, CRLF
// as one, NEL, U+2028, U+2029) is typed as one space, or as "\n" (Enter) when lineBreaksAsEnter;
// a tab as a space. Spaces are kept as they came.
//
// afterScan is the stored choice: "space", "enter" or "tab"; anything else follows with nothing.
// Nothing follows a scan of which nothing is left: an Enter alone would act on its own.
QString typedText(const QString &scan, bool lineBreaksAsEnter, const QString &afterScan);

} // namespace scrivio
