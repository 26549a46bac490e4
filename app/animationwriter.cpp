// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/animationwriter.h"

#include "app/gifanimationwriter.h"
#include "app/webpanimationwriter.h"
#include "decode/types.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>

// Picks an animation format by file extension, builds the matching writer and turns timed screens
// into frames with durations. addFrame() holds the newest picture back, since how long it shows is
// known only when a different one arrives or finish() is called. writePending() then hands it to
// the format's writeFrame() together with the area that changed. After a finish() that succeeded,
// further calls of either do nothing.
std::optional<AnimationFormat> animationFormatForFileName(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("gif"))
        return AnimationFormat::Gif;
    if (suffix == QLatin1String("webp"))
        return AnimationFormat::Webp;
    return std::nullopt;
}

QString animationSuffix(AnimationFormat format) {
    return format == AnimationFormat::Gif ? QStringLiteral("gif") : QStringLiteral("webp");
}

std::unique_ptr<AnimationWriter> createAnimationWriter(AnimationFormat format, const QString& path) {
    if (format == AnimationFormat::Gif)
        return std::make_unique<GifAnimationWriter>(path);
    return std::make_unique<WebpAnimationWriter>(path);
}

// Both images need the same size and four bytes per pixel, because whole rows are compared as raw
// memory first.
QRect changedRect(const QImage& before, const QImage& after) {
    const int width = after.width();
    const size_t rowBytes = size_t(width) * 4;
    int top = -1, bottom = -1;
    for (int y = 0; y < after.height(); ++y)
        if (std::memcmp(before.constScanLine(y), after.constScanLine(y), rowBytes) != 0) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    if (top < 0)
        return {};
    int left = width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        // Later rows search only the columns that could widen the result. With width 10, row 2
        // differing at 4 to 6 and row 3 at 3 to 5, left goes from 4 to 3 and right stays 6.
        for (int x = 0; x < left; ++x)
            if (a[x] != b[x]) {
                left = x;
                break;
            }
        for (int x = width - 1; x > right; --x)
            if (a[x] != b[x]) {
                right = x;
                break;
            }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

AnimationWriter::AnimationWriter(const QString& path) : m_file(path) {}

AnimationWriter::~AnimationWriter() = default;

void AnimationWriter::addFrame(const QImage& frame, qint64 atMs) {
    if (m_finished)
        return;
    // Only the colours count: the alpha byte of an RGB32 image is not part of the picture.
    const QImage image = frame.convertToFormat(QImage::Format_RGB32);
    if (m_pending.isNull()) {
        m_pending = image;
        m_pendingAt = atMs;
        return;
    }
    if (image.size() != m_pending.size())
        throw PanelError(QStringLiteral("The screen changed its size from %1 x %2 to %3 x %4; a recording keeps one "
                                        "size.")
                             .arg(m_pending.width())
                             .arg(m_pending.height())
                             .arg(image.width())
                             .arg(image.height()));
    if (image == m_pending)
        return;
    // With A, B and C at 0, 10 and 30 ms, B replaces the unwritten A but keeps its start of 0; C
    // then gets B written for 30 ms.
    if (atMs - m_pendingAt >= minFrameMs) {
        writePending(atMs);
        m_pendingAt = atMs;
    }
    m_pending = image;
}

void AnimationWriter::finish(qint64 endMs) {
    if (m_finished)
        return;
    if (m_pending.isNull())
        throw PanelError(QStringLiteral("Nothing was recorded for \"%1\": no screen came from the instrument.")
                             .arg(QDir::toNativeSeparators(path())));
    // The lower bound keeps an early endMs from giving the last frame a zero or negative duration.
    writePending(std::max(endMs, m_pendingAt + minFrameMs));
    finishFile();
    m_file.commit();
    m_finished = true;
}

void AnimationWriter::writePending(qint64 untilMs) {
    // After a merge the pending frame can equal the one written before it, which makes this
    // rectangle empty.
    const QRect changed = m_written.isNull() ? m_pending.rect() : changedRect(m_written, m_pending);
    writeFrame(m_pending, m_written, changed, int(std::min<qint64>(untilMs - m_pendingAt, INT_MAX)));
    m_written = m_pending;
    ++m_framesWritten;
}
