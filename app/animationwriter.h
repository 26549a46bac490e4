// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/streamingsavefile.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

enum class AnimationFormat { Gif, Webp };

// "gif" or "webp" by the file's extension, in any letter case; nothing for any other.
std::optional<AnimationFormat> animationFormatForFileName(const QString& fileName);
QString animationSuffix(AnimationFormat format);

// An animated picture written while it is recorded. Frames come with the time they appeared;
// each one is shown until the next different one, so the file keeps the real timing. A run of
// identical frames is one frame, and frames closer than minFrameMs are merged into the later
// one (viewers show shorter frames slower, which would stretch the time). Bytes go to a
// temporary file as they come; only finish() puts the file under its name. Every failure
// throws PanelError; a writer destroyed unfinished leaves nothing behind.
class AnimationWriter {
public:
    virtual ~AnimationWriter();
    AnimationWriter(const AnimationWriter&) = delete;
    AnimationWriter& operator=(const AnimationWriter&) = delete;

    // `atMs` counts from the start of the recording and never goes back. Every frame has the
    // size of the first.
    void addFrame(const QImage& frame, qint64 atMs);
    // The last frame shows until `endMs`; the file is completed and renamed into place.
    void finish(qint64 endMs);

    QString path() const { return m_file.path(); }
    int framesWritten() const { return m_framesWritten; }
    bool hasFrames() const { return !m_pending.isNull(); }
    // Some frame had more colours than the format keeps, so its nearest were used.
    bool approximated() const { return m_approximated; }
    // The writer holds as much as it may in memory: the recording should be finished now.
    virtual bool full() const { return false; }

    static constexpr int minFrameMs = 20;

protected:
    // Opens the temporary file beside `path`.
    explicit AnimationWriter(const QString& path);
    // `previous`: the frame written before (null for the first); `changed`: where the two
    // differ (everything for the first), empty when they do not differ at all.
    virtual void writeFrame(const QImage& frame, const QImage& previous, const QRect& changed, int durationMs) = 0;
    // Writes what follows the last frame.
    virtual void finishFile() = 0;
    StreamingSaveFile& file() { return m_file; }
    void setApproximated() { m_approximated = true; }

private:
    void writePending(qint64 untilMs);

    StreamingSaveFile m_file;
    QImage m_pending; // shown from m_pendingAt, its duration not known yet
    qint64 m_pendingAt = 0;
    QImage m_written; // the last frame written: what the viewer shows before the pending one
    int m_framesWritten = 0;
    bool m_approximated = false;
    bool m_finished = false;
};

// The writer for the format, writing to `path`. Throws PanelError when it cannot start.
std::unique_ptr<AnimationWriter> createAnimationWriter(AnimationFormat format, const QString& path);

// The smallest rectangle holding every pixel where two images of one size differ.
QRect changedRect(const QImage& before, const QImage& after);
