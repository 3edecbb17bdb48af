#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// An animated GIF of opaque frames that loops for ever: one palette for all frames, each
// frame shown for delayMs.
QByteArray animatedGif(const QList<QImage> &frames, int delayMs);
