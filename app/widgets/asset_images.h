#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace scrivio {

// An image asset shown at a logical size: the asset's pixels stay sharp on screens of any
// density (images are drawn at three times their logical size). A null pixmap (logged) when
// the asset cannot be read.
// Kept in QPixmapCache for the next caller: for the images every screen shows.
QPixmap assetPixmap(const QString &key, QSize logicalSize);

// The same, read afresh and not kept: for images a widget holds only while it is shown.
QPixmap loadAssetPixmap(const QString &key, QSize logicalSize);

} // namespace scrivio
