#pragma once

class QPainter;
class QRect;

namespace scrivio {

// Draws the keyboard focus ring along the inside of rect, in the theme's ring colour and width.
void paintFocusRing(QPainter &painter, const QRect &rect);

} // namespace scrivio
