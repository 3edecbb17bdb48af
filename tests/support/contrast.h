#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace scrivio::test {

// WCAG 2.x relative luminance and contrast ratio.
inline double luminance(QRgb color)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(color)) + 0.7152 * channel(qGreen(color)) + 0.0722 * channel(qBlue(color));
}

inline double contrast(QRgb a, QRgb b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The colour most pixels of an area of an image have: the background of a text drawn there.
inline QRgb commonColor(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000];
    }
    QRgb common = 0;
    int most = -1;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        if (count.value() > most) {
            most = count.value();
            common = count.key();
        }
    }
    return common;
}

// The strongest contrast with background of a pixel in an area of an image: for text there, the
// contrast of its colour, which the middle of a stroke has.
inline double strongestContrast(const QImage &image, const QRect &area, QRgb background)
{
    double strongest = 1;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = std::max(strongest, contrast(image.pixel(x, y), background));
    }
    return strongest;
}

// The contrast of text drawn in an area of an image: the strongest of a pixel with the colour most
// pixels of its row have, the background there (which may shade from row to row).
inline double textContrast(const QImage &image, const QRect &area)
{
    double strongest = 1;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const QRect row(inside.left(), y, inside.width(), 1);
        strongest = std::max(strongest, strongestContrast(image, row, commonColor(image, row)));
    }
    return strongest;
}

// How many pixels of focused stand out at 3:1 or better from the same pixel of unfocused: the
// ring a control shows with the keyboard focus.
inline int ringPixels(const QImage &focused, const QImage &unfocused)
{
    int ring = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x)
            ring += contrast(focused.pixel(x, y), unfocused.pixel(x, y)) >= 3.0 ? 1 : 0;
    }
    return ring;
}

} // namespace scrivio::test
