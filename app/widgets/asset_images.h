#pragma once

#include "theme/color_theme.h"

#include <QPixmap>
#include <QSize>
#include <QString>

class QAbstractButton;
class QLabel;

namespace scrivio {

// An image asset shown at a logical size: the asset's pixels stay sharp on screens of any
// density (images are drawn at three times their logical size). A null pixmap (logged) when
// the asset cannot be read.
// Kept in QPixmapCache for the next caller: for the images every screen shows.
QPixmap assetPixmap(const QString &key, QSize logicalSize);

// The same, read afresh and not kept: for images a widget holds only while it is shown.
QPixmap loadAssetPixmap(const QString &key, QSize logicalSize);

// The ink an image asset is drawn in: its colour in the light theme, a colour of ThemeColors.
using Ink = QColor ThemeColors::*;

// An image asset drawn in one ink on white or nothing (an icon), in the theme in use: the ink in
// the theme's colour, the white let through. As the asset is in the light theme.
QPixmap themedAssetPixmap(const QString &key, QSize logicalSize, Ink ink);
// An image of the light theme's ink in the theme in use's colours, as above.
QPixmap themedPixmap(const QPixmap &image, Ink ink);

// Gives a button its icon, or a label its image, themed, now and whenever another theme is applied.
void setThemedIcon(QAbstractButton *button, const QString &key, QSize logicalSize, Ink ink);
void setThemedPixmap(QLabel *label, const QString &key, QSize logicalSize, Ink ink);

} // namespace scrivio
