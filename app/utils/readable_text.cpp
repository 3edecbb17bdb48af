/*
 * Swaps hidden controls one for one, so the result is as long as the input and positions in it
 * still match.
 */
#include "readable_text.h"

#include <algorithm>

namespace scrivio::readable_text {

QString cleaned(const QString &text)
{
    const auto hidden = [](QChar c) { return isHiddenControl(c.unicode()); };
    if (std::none_of(text.cbegin(), text.cend(), hidden))
        return text;
    QString result = text;
    std::replace_if(result.begin(), result.end(), hidden, QChar::ReplacementCharacter);
    return result;
}

} // namespace scrivio::readable_text
