// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>
#include <deque>
#include <functional>

// The live screen of the last few seconds, kept so that "the moment that has just happened"
// can still be saved. One whole picture (the oldest kept) and after it only the rectangles
// that changed, packed (a screen of flat colours packs about tenfold); what falls out of the
// length, or past the byte limit, is folded into the oldest picture. Memory stays within the
// limit however long Live runs.
class RecentFrames {
public:
    RecentFrames(qint64 lengthMs, qint64 byteLimit);

    // `atMs` never goes back. A frame equal to the last one is not kept; a frame of another
    // size starts the history afresh.
    void add(const QImage& frame, qint64 atMs);
    void clear();
    bool isEmpty() const { return m_oldest.isNull(); }
    void setLength(qint64 lengthMs) { m_lengthMs = lengthMs; }
    qint64 lengthMs() const { return m_lengthMs; }

    // Hands every kept frame in order to `take` with its time from the start of the window
    // ending at `nowMs` (the first frame at 0 or later); returns the window's length.
    qint64 replay(qint64 nowMs, const std::function<void(const QImage&, qint64)>& take) const;

    qint64 bytes() const { return m_bytes; }
    int frameCount() const { return isEmpty() ? 0 : int(m_changes.size()) + 1; }

private:
    struct Change {
        qint64 atMs = 0;
        QRect area;
        QByteArray packed; // the area's RGB32 rows, zlib-packed
    };
    static QByteArray pack(const QImage& image, const QRect& area);
    static void unpack(QImage& onto, const Change& change);
    void dropOldest();
    void trim(qint64 nowMs);

    qint64 m_lengthMs;
    qint64 m_byteLimit;
    QImage m_oldest; // the screen at m_oldestAt
    qint64 m_oldestAt = 0;
    QImage m_latest; // the screen after every change
    std::deque<Change> m_changes;
    qint64 m_bytes = 0; // of the changes
};
