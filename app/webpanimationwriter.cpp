// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/webpanimationwriter.h"

#include "decode/types.h"

#include <QDir>
#include <webp/encode.h>
#include <webp/mux.h>

namespace {

// What the encoder and its muxer keep per frame besides the coded pixels.
constexpr qint64 bookkeepingPerFrame = 256;

// The changed pixels of `area` as zlib packs them, the unchanged ones as zeros: the encoder
// too stores those as transparent runs that cost next to nothing.
qint64 packedSize(const QImage& frame, const QImage& previous, const QRect& area) {
    if (area.isEmpty())
        return 0;
    QByteArray pixels(qsizetype(area.width()) * area.height() * 4, '\0');
    auto* out = reinterpret_cast<QRgb*>(pixels.data());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        const auto* before = previous.isNull() ? nullptr : reinterpret_cast<const QRgb*>(previous.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x, ++out)
            if (!before || before[x] != row[x])
                *out = row[x];
    }
    return qCompress(pixels, 1).size();
}

void configure(WebPConfig& config) {
    WebPConfigInit(&config);
    config.lossless = 1;
    // Instrument screens are few flat colours: more effort buys little and costs a core.
    config.method = 0;
    config.quality = 0;
    config.exact = 1;
}

} // namespace

WebpAnimationWriter::WebpAnimationWriter(const QString& path) : AnimationWriter(path) {}

WebpAnimationWriter::~WebpAnimationWriter() {
    if (m_encoder)
        WebPAnimEncoderDelete(m_encoder);
}

void WebpAnimationWriter::fail(const QString& cause) {
    throw PanelError(QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(path()), cause));
}

void WebpAnimationWriter::writeFrame(const QImage& frame, const QImage& previous, const QRect& changed,
                                     int durationMs) {
    if (!m_encoder) {
        WebPAnimEncoderOptions options;
        if (!WebPAnimEncoderOptionsInit(&options))
            fail(QStringLiteral("the WebP library does not match the one PanelSnap was built with"));
        options.anim_params.loop_count = 0;
        // No key frames: every frame after the first is only what changed, and nothing is kept
        // back waiting for a key frame decision.
        options.kmax = 0;
        options.kmin = 0;
        options.allow_mixed = 0;
        m_encoder = WebPAnimEncoderNew(frame.width(), frame.height(), &options);
        if (!m_encoder)
            fail(QStringLiteral("out of memory"));
    }
    WebPConfig config;
    configure(config);
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.use_argb = 1;
    picture.width = frame.width();
    picture.height = frame.height();
    // RGB32 is B, G, R, 0xff in memory on little-endian machines and the other way on big ones.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const int imported = WebPPictureImportBGRX(&picture, frame.constBits(), int(frame.bytesPerLine()));
#else
    const QImage rgbx = frame.convertToFormat(QImage::Format_RGBX8888);
    const int imported = WebPPictureImportRGBX(&picture, rgbx.constBits(), int(rgbx.bytesPerLine()));
#endif
    if (!imported)
        fail(QStringLiteral("out of memory"));
    const int added = WebPAnimEncoderAdd(m_encoder, &picture, int(m_elapsedMs), &config);
    WebPPictureFree(&picture);
    if (!added)
        fail(QString::fromUtf8(WebPAnimEncoderGetError(m_encoder)));
    m_elapsedMs += durationMs;
    m_held += packedSize(frame, previous, changed) + bookkeepingPerFrame;
}

void WebpAnimationWriter::finishFile() {
    if (!WebPAnimEncoderAdd(m_encoder, nullptr, int(m_elapsedMs), nullptr))
        fail(QString::fromUtf8(WebPAnimEncoderGetError(m_encoder)));
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(m_encoder, &data))
        fail(QString::fromUtf8(WebPAnimEncoderGetError(m_encoder)));
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    try {
        file().write(bytes);
    } catch (...) {
        WebPDataClear(&data);
        throw;
    }
    WebPDataClear(&data);
}
