#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace scrivio {

// An image asset shown at a logical size: the asset's pixels stay sharp on screens of any
// density (images are drawn at three times their logical size). A null pixmap (logged) when
// the asset cannot be read.
QPixmap assetPixmap(const QString &key, QSize logicalSize);

} // namespace scrivio
