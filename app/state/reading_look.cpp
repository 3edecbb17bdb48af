/*
 * Loads the reader's settings once when constructed, with a default for each missing one, and from
 * then on serves them from memory. Each setter follows one path: limit the value where a range
 * applies, return if nothing differs, then set the member, write it through SharedPreUtils and
 * emit changed(), so a slot already reads the new value from the getters. zoom() ends in
 * setTextSize(), and font() builds its result afresh from the members at each call.
 */
#include "reading_look.h"

#include "utils/logger_utils.h"
#include "utils/reading_fonts.h"
#include "utils/shared_pre_utils.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace scrivio {

const QStringList &ReadingLook::bundledFamilies()
{
    static const QStringList families = addReadingFonts(); // once, before any family is looked up
    return families;
}

ReadingLook::ReadingLook(QObject *parent)
    : QObject(parent)
    , m_textSize(SharedPreUtils::getReadingTextSize())
{
    // Must come before the stored family is checked below, so that the fonts added by the program
    // are among QFontDatabase::families().
    bundledFamilies();
    m_wideLetterSpacing = SharedPreUtils::getReadingLetterSpacingWide().value_or(false);
    m_lineWidth = SharedPreUtils::getReadingLineWidth().value_or(0);
    m_lineSpacing = SharedPreUtils::getReadingLineSpacing().value_or(1.0);
    m_lineFocus = SharedPreUtils::getReadingLineFocus().value_or(false);
    m_markSentence = SharedPreUtils::getReadingMarkSentence().value_or(false);
    // An unknown name leaves m_colorTheme at light and is logged; an empty one does the same
    // without a log line.
    const QString theme = SharedPreUtils::getReadingTheme().value_or(QString());
    if (const auto named = colorThemeNamed(theme))
        m_colorTheme = *named;
    else if (!theme.isEmpty())
        LoggerUtils::d(u"read setting failed: "_s + QLatin1StringView(SharedPreUtils::kReadingTheme) + u": "_s + theme
                       + u" is not a colour theme"_s);
    const QString family = SharedPreUtils::getReadingFont().value_or(QString());
    if (family.isEmpty() || QFontDatabase::families().contains(family))
        m_fontFamily = family;
    else
        LoggerUtils::d(u"reading font not installed: "_s + family);
}

QFont ReadingLook::font() const
{
    // Only what the reader has set is replaced; the rest follows the application's font as it is
    // at the time of the call.
    QFont font = QGuiApplication::font();
    if (!m_fontFamily.isEmpty())
        font.setFamilies({m_fontFamily});
    if (m_textSize)
        font.setPointSizeF(*m_textSize);
    if (m_wideLetterSpacing)
        font.setLetterSpacing(QFont::PercentageSpacing, kWideLetterSpacing);
    return font;
}

void ReadingLook::setTextSize(std::optional<double> points)
{
    // None skips the clamp, as it stands for the interface's own size.
    if (points)
        points = std::clamp(*points, SharedPreUtils::kMinTextSize, SharedPreUtils::kMaxTextSize);
    if (points == m_textSize)
        return;
    m_textSize = points;
    SharedPreUtils::setReadingTextSize(points);
    emit changed();
}

void ReadingLook::setWideLetterSpacing(bool wide)
{
    if (wide == m_wideLetterSpacing)
        return;
    m_wideLetterSpacing = wide;
    SharedPreUtils::setReadingLetterSpacingWide(wide);
    emit changed();
}

void ReadingLook::setLineWidth(int characters)
{
    // A negative width becomes 0, the full width.
    characters = std::clamp(characters, 0, SharedPreUtils::kMaxLineWidth);
    if (characters == m_lineWidth)
        return;
    m_lineWidth = characters;
    SharedPreUtils::setReadingLineWidth(characters);
    emit changed();
}

void ReadingLook::setLineSpacing(double factor)
{
    factor = std::clamp(factor, 1.0, 2.0);
    if (factor == m_lineSpacing)
        return;
    m_lineSpacing = factor;
    SharedPreUtils::setReadingLineSpacing(factor);
    emit changed();
}

void ReadingLook::setLineFocus(bool on)
{
    if (on == m_lineFocus)
        return;
    m_lineFocus = on;
    SharedPreUtils::setReadingLineFocus(on);
    emit changed();
}

void ReadingLook::setMarkSentence(bool sentence)
{
    if (sentence == m_markSentence)
        return;
    m_markSentence = sentence;
    SharedPreUtils::setReadingMarkSentence(sentence);
    emit changed();
}

void ReadingLook::setFontFamily(const QString &family)
{
    if (family == m_fontFamily)
        return;
    m_fontFamily = family;
    SharedPreUtils::setReadingFont(family);
    emit changed();
}

void ReadingLook::setColorTheme(ColorTheme theme)
{
    if (theme == m_colorTheme)
        return;
    m_colorTheme = theme;
    SharedPreUtils::setReadingTheme(colorThemeName(theme));
    emit changed();
}

void ReadingLook::zoom(int steps, double current)
{
    // Both searches below are binary, so kSizes must stay in ascending order.
    const auto begin = std::begin(kSizes);
    const auto end = std::end(kSizes);
    double size = current;
    // A size between two steps goes to the next one up: 13 gives 14. The 0.01 keeps a size a
    // rounding error below a step from landing on that same step.
    for (; steps > 0; --steps) {
        const auto next = std::upper_bound(begin, end, size + 0.01);
        size = next == end ? *std::prev(end) : *next;
    }
    // Downwards 13 gives 12, and 12 gives 11; below the first step the size stays at 8.
    for (; steps < 0; ++steps) {
        const auto next = std::lower_bound(begin, end, size - 0.01);
        size = next == begin ? *begin : *std::prev(next);
    }
    // Called once after all steps, so a zoom by several steps stores and signals once.
    setTextSize(size);
}

} // namespace scrivio
