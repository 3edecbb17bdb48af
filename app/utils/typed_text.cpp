/*
 * Builds the typed text in one pass over the scan's UTF-16 units, testing a surrogate pair as one
 * code point. What follows the scan is added last, when it is known whether anything is left to
 * type.
 */
#include "typed_text.h"

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

bool isLeftOut(char32_t c)
{
    const bool control = c < 0x20 || (c >= 0x7f && c <= 0x9f);
    // The mask drops the plane and the lowest bit, so the last two code points of each plane
    // match: 0x1ffff & 0xfffe is 0xfffe.
    const bool noncharacter = (c >= 0xfdd0 && c <= 0xfdef) || (c & 0xfffe) == 0xfffe;
    const bool bidi = (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
    const bool privateUse = (c >= 0xe000 && c <= 0xf8ff) || c >= 0xf0000;
    return control || noncharacter || bidi || privateUse;
}

// CR, LF and NEL are also controls to isLeftOut, so typedText must ask this first or they would
// vanish.
bool isLineBreak(char32_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

QString followingScan(const QString &choice)
{
    if (choice == u"space"_s)
        return u" "_s;
    if (choice == u"enter"_s)
        return u"\n"_s;
    if (choice == u"tab"_s)
        return u"\t"_s;
    return QString();
}

} // namespace

QString typedText(const QString &scan, bool lineBreaksAsEnter, const QString &afterScan)
{
    const QChar lineBreak = lineBreaksAsEnter ? u'\n' : u' ';
    QString typed;
    typed.reserve(scan.size());
    for (qsizetype at = 0; at < scan.size(); ++at) {
        const QChar unit = scan.at(at);
        char32_t c = unit.unicode();
        if (unit.isHighSurrogate() && at + 1 < scan.size() && scan.at(at + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(unit, scan.at(at + 1));
            if (!isLeftOut(c))
                typed.append(scan.sliced(at, 2));
            ++at;
        } else if (unit.isSurrogate()) {
            // A lone half: no character at all.
        } else if (isLineBreak(c)) {
            // Steps over the LF, so that "a\r\nb" gives one break, not two.
            if (c == u'\r' && at + 1 < scan.size() && scan.at(at + 1) == u'\n')
                ++at;
            typed.append(lineBreak);
        } else if (c == u'\t') {
            typed.append(u' ');
        } else if (!isLeftOut(c)) {
            typed.append(unit);
        }
    }
    if (typed.isEmpty())
        return typed;
    return typed + followingScan(afterScan);
}

} // namespace scrivio
