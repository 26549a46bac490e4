// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

// What one LivePushParser::feed call did to the picture.
struct LiveUpdate {
    QRect changed;    // union of the regions written; repaint this alone
    int regions = 0;  // pushes applied
    int skipped = 0;  // pushes refused (region off the screen, payload not w x h)
    qint64 bytes = 0; // bytes fed
    QString problem;  // why the first refused push of this call was refused
};

// The pushes of "refresh on" as they arrive in chunks of any size, written straight into the
// picture. Everything between pushes (trailers, the echo of our own commands, line noise) is
// skipped until the next "bulk\r\n" or "fill\r\n". A push is written only once its payload
// and the prompt after it are in, so a region is never half applied and a payload of the
// wrong length is caught by the prompt not being where w x h puts it. At most one push is
// kept between calls, and it is at most as large as the screen.
class LivePushParser {
public:
    // `screen` is the instrument's picture, Format_RGB32 (converted once if it is not); its
    // size bounds every region.
    LiveUpdate feed(const char* data, qsizetype size, QImage& screen);
    LiveUpdate feed(const QByteArray& data, QImage& screen) {
        return feed(data.constData(), data.size(), screen);
    }

    // Forgets a partial push, e.g. when live ends or another picture is taken.
    void reset();
    // Bytes of an incomplete push (or marker) held over for the next call.
    qsizetype pendingBytes() const { return qsizetype(m_pending.size()); }

private:
    qsizetype parse(const char* data, qsizetype size, QImage& screen, LiveUpdate& update);
    void refuse(LiveUpdate& update, const QString& why);

    std::vector<char> m_pending;
    qsizetype m_needed = 0; // bytes the push at the start of m_pending needs before it can be decided
};
