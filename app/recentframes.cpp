#include "app/recentframes.h"

#include "app/animationwriter.h"

#include <QPainter>

namespace {
void paste(QImage& onto, const QPoint& at, const QImage& pixels) {
    QPainter painter(&onto);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(at, pixels);
}
} // namespace

RecentFrames::RecentFrames(qint64 lengthMs, qint64 byteLimit) : m_lengthMs(lengthMs), m_byteLimit(byteLimit) {}

void RecentFrames::clear() {
    m_oldest = m_latest = QImage();
    m_changes.clear();
    m_bytes = 0;
}

void RecentFrames::add(const QImage& frame, qint64 atMs) {
    const QImage image = frame.convertToFormat(QImage::Format_RGB32);
    if (m_latest.isNull() || image.size() != m_latest.size()) {
        clear();
        m_oldest = m_latest = image;
        m_oldestAt = atMs;
        return;
    }
    const QRect changed = changedRect(m_latest, image);
    if (!changed.isEmpty()) {
        Change change{atMs, changed.topLeft(), image.copy(changed)};
        m_bytes += change.pixels.sizeInBytes();
        m_changes.push_back(std::move(change));
        m_latest = image;
    }
    trim(atMs);
}

void RecentFrames::dropOldest() {
    const Change& first = m_changes.front();
    paste(m_oldest, first.at, first.pixels);
    m_oldestAt = first.atMs;
    m_bytes -= first.pixels.sizeInBytes();
    m_changes.pop_front();
}

void RecentFrames::trim(qint64 nowMs) {
    // The oldest picture stays while it was still showing when the window began.
    while (!m_changes.empty() && (m_changes.front().atMs <= nowMs - m_lengthMs || m_bytes > m_byteLimit))
        dropOldest();
}

qint64 RecentFrames::replay(qint64 nowMs, const std::function<void(const QImage&, qint64)>& take) const {
    if (isEmpty())
        return 0;
    const qint64 start = std::max(m_oldestAt, nowMs - m_lengthMs);
    // What changed by the window's start is its first picture.
    QImage screen = m_oldest;
    auto change = m_changes.cbegin();
    for (; change != m_changes.cend() && change->atMs <= start; ++change)
        paste(screen, change->at, change->pixels);
    take(screen, 0);
    for (; change != m_changes.cend(); ++change) {
        paste(screen, change->at, change->pixels);
        take(screen, change->atMs - start);
    }
    return std::max<qint64>(0, nowMs - start);
}
