// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/animationwriter.h"

struct WebPAnimEncoder;

// Lossless animated WebP through libwebp's animation encoder, which stores each frame as the
// rectangle that changed. The encoder keeps the whole animation in memory until the end, so
// this writer counts what it has handed over (each frame's changed pixels as zlib would pack
// them, more than the lossless coding takes, plus the encoder's bookkeeping per frame) and says
// it is full at memoryBudget: the caller then finishes the file.
class WebpAnimationWriter : public AnimationWriter {
public:
    explicit WebpAnimationWriter(const QString& path);
    ~WebpAnimationWriter() override;

    bool full() const override { return m_held >= m_budget; }
    qint64 heldEstimate() const { return m_held; }
    void setMemoryBudget(qint64 bytes) { m_budget = bytes; }

    static constexpr qint64 memoryBudget = 24 * 1024 * 1024;

protected:
    void writeFrame(const QImage& frame, const QImage& previous, const QRect& changed, int durationMs) override;
    void finishFile() override;

private:
    [[noreturn]] void fail(const QString& cause);

    WebPAnimEncoder* m_encoder = nullptr;
    qint64 m_elapsedMs = 0;
    qint64 m_held = 0;
    qint64 m_budget = memoryBudget;
};
