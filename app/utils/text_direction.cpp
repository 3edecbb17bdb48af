/*
 * Reads the text one code point at a time and returns at the first one with a strong direction.
 */
#include "text_direction.h"

#include <QChar>

namespace scrivio {

std::optional<Qt::LayoutDirection> firstStrongDirection(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t character = text.at(i).unicode();
        // Joined so that a right-to-left letter beyond U+FFFF is classed as itself, not by its
        // halves.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        switch (QChar::direction(character)) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return std::nullopt;
}

} // namespace scrivio
