// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QList>
#include <QString>

// One frame of an animation as a viewer shows it: the whole canvas, and for how long.
struct ShownFrame {
    QImage image; // RGB32
    int durationMs = 0;
};

// Decodes a GIF with Qt's reader or a WebP with libwebp's demuxer; empty when it cannot.
QList<ShownFrame> ReadAnimation(const QString& path);
