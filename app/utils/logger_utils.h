#pragma once

#include <QString>

namespace scrivio {

class TextFingerprint;

// The diagnostic log: every part of the program reports through it.
class LoggerUtils {
public:
    // Prints text to the console and appends it, with the time of day, to the day's log
    // file; a long text is cut to its beginning and its length, and controls that would act
    // on a terminal are escaped (log_format::logText).
    // Returns at once; the file is written in the background.
    static void d(const QString &text);
    static void i(const QString &text);
    // The same for a text built from parts (TextFingerprint): a long text in it is neither
    // joined into the line nor copied, and the line reads as with the whole text.
    static void d(const TextFingerprint &text);
};

// A truth value as log lines write it: "true" or "false".
inline QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace scrivio
