// SPDX-License-Identifier: GPL-3.0-or-later
#include "animationreader.h"

#include <QFile>
#include <QImageReader>
#include <webp/demux.h>

namespace {

// Decodes an animation file into whole-canvas RGB32 frames, each with its duration in
// milliseconds. ReadAnimation chooses by the file name alone: a .webp ending in any letter case
// goes to readWebp, every other name to readGif. In both readers a frame that fails to decode
// empties the whole result.
QList<ShownFrame> readGif(const QString& path) {
    QList<ShownFrame> frames;
    QImageReader reader(path, "gif");
    while (reader.canRead()) {
        const QImage image = reader.read();
        if (image.isNull())
            return {};
        frames.append({image.convertToFormat(QImage::Format_RGB32), reader.nextImageDelay()});
    }
    return frames;
}

QList<ShownFrame> readWebp(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The decoder reads from these bytes without copying them, so they must stay alive until it is
    // deleted.
    const QByteArray bytes = file.readAll();
    WebPData data{reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder)
        return {};
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    QList<ShownFrame> frames;
    int previousEnd = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        uint8_t* pixels = nullptr;
        int end = 0; // the frame's timestamp is when it stops showing
        if (!WebPAnimDecoderGetNext(decoder, &pixels, &end)) {
            frames.clear();
            break;
        }
        const QImage canvas(pixels, int(info.canvas_width), int(info.canvas_height), QImage::Format_RGBA8888);
        // The canvas only wraps the decoder's own buffer, which the next frame overwrites; the
        // conversion makes the copy that is kept. Ends of 100 and 250 give durations of 100 and
        // 150.
        frames.append({canvas.convertToFormat(QImage::Format_RGB32), end - previousEnd});
        previousEnd = end;
    }
    WebPAnimDecoderDelete(decoder);
    return frames;
}

} // namespace

QList<ShownFrame> ReadAnimation(const QString& path) {
    return path.endsWith(QLatin1String(".webp"), Qt::CaseInsensitive) ? readWebp(path) : readGif(path);
}
