// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/animationwriter.h"

#include <QByteArray>
#include <QHash>
#include <QVector>

struct GifFileType;

// GIF through giflib. The first frame's colours are the file's palette; a later frame's
// changed rectangle alone is stored, its unchanged pixels transparent (long runs, which pack
// well), with a palette of its own only when it brings colours the file's palette lacks. A frame of more than 256 colours gets the nearest of its 256 most
// frequent ones. Each frame goes to the file as soon as it is complete.
class GifAnimationWriter : public AnimationWriter {
public:
    explicit GifAnimationWriter(const QString& path);
    ~GifAnimationWriter() override;

protected:
    void writeFrame(const QImage& frame, const QImage& previous, const QRect& changed, int durationMs) override;
    void finishFile() override;

private:
    static int output(GifFileType* gif, const unsigned char* data, int length);
    void start(const QImage& frame, const QVector<QRgb>& palette);
    // `transparent`: the index for the pixels equal to `previous`'s, or -1.
    void putImage(const QImage& frame, const QRect& area, const QVector<QRgb>& palette, bool local, int delayCs,
                  const QImage& previous = QImage(), int transparent = -1);
    void check(int result, int error = 0);
    void flush();

    GifFileType* m_gif = nullptr;
    QByteArray m_buffer; // giflib's output since the last frame was flushed to the file
    QVector<QRgb> m_globalPalette;
    QHash<QRgb, int> m_globalIndex;
    int m_globalTransparent = -1; // the global palette's spare entry, if it has one
    qint64 m_elapsedMs = 0;
};
