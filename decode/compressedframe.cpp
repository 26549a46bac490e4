// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/compressedframe.h"

#include "capture/shellwords.h"
#include "decode/rgb565.h"
#include "decode/types.h"

#include <QtEndian>
#include <algorithm>
#include <vector>

namespace {

const char* const promptText = ShellWords::prompt;

} // namespace

void CompressedFrameParser::reset(QSize expected) {
    *this = CompressedFrameParser();
    m_expected = expected;
}

// Step and length change together because take() reads exactly m_need bytes in the way m_step
// says.
void CompressedFrameParser::expect(Step step, qsizetype bytes) {
    m_step = step;
    m_need = bytes;
}

// Dropping the picture keeps a half-decoded screen from being shown. The caller has to pass the
// returned value on, since that is what ends the loop in append().
CompressedFrameParser::Result CompressedFrameParser::fail(const QString& text) {
    m_message = QStringLiteral("Compressed screen: %1").arg(text);
    m_picture = QImage();
    m_step = Step::Done;
    return m_result = Result::Failed;
}

CompressedFrameParser::Result CompressedFrameParser::stalled() {
    if (m_result != Result::Waiting)
        return m_result;
    // In these steps no row length has been read yet. Later ones report m_row, which counts
    // finished rows, so a reply lacking only its prompt names the last row of the picture.
    if (m_step == Step::Header || m_step == Step::PaletteSize || m_step == Step::Palette)
        return fail(QStringLiteral("the reply stopped inside the header"));
    return fail(QStringLiteral("the reply stopped after row %1 of %2").arg(m_row).arg(m_height));
}

CompressedFrameParser::Result CompressedFrameParser::append(QByteArrayView chunk) {
    // Counted before the final-result check, so bytes that are otherwise ignored still show in
    // bytesReceived().
    m_bytesReceived += chunk.size();
    if (m_result != Result::Waiting)
        return m_result;
    // The magic is checked byte by byte so that a raw frame is handed back at once.
    if (m_step == Step::Header && m_pending.size() < 2) {
        // i is the position in the magic and i - m_pending.size() the position in this chunk. With
        // 'B' already pending, i starts at 1 and chunk[0] is compared with 'M'.
        for (qsizetype i = m_pending.size(); i < 2 && i - m_pending.size() < chunk.size(); ++i) {
            if (chunk[i - m_pending.size()] != "BM"[i]) {
                // A 'B' held back from an earlier chunk is a pixel byte after all and goes in
                // front.
                m_raw = m_pending + chunk.toByteArray();
                m_pending.clear();
                m_step = Step::Done;
                return m_result = Result::NotCompressed;
            }
        }
    }
    // The whole chunk is kept, not just its header part, because in a raw frame the bytes after
    // the eighth are pixels too.
    if (m_step == Step::Header)
        m_headerChunks.append(chunk); // handed back if the header proves not to be one
    const auto* p = reinterpret_cast<const uchar*>(chunk.data());
    qsizetype left = chunk.size();
    while (left > 0) {
        Result r;
        // An item lying whole in the chunk is read in place; only one cut by a chunk border is
        // copied to m_pending.
        if (m_pending.isEmpty() && left >= m_need) {
            // take() sets m_need for the next item through expect(), so the size of this one is
            // saved first.
            const qsizetype used = m_need;
            r = take(p);
            p += used;
            left -= used;
        } else {
            // Takes only what completes the item: with 3 of 8 header bytes pending and 10
            // arriving, k is 5 and 5 stay for the next round.
            const qsizetype k = std::min(left, m_need - m_pending.size());
            m_pending.append(reinterpret_cast<const char*>(p), k);
            p += k;
            left -= k;
            if (m_pending.size() < m_need)
                break;
            r = take(reinterpret_cast<const uchar*>(m_pending.constData()));
            // Cleared only after take(), which reads from this buffer.
            m_pending.clear();
        }
        if (r != Result::Waiting)
            return m_result = r;
    }
    // Past the header the reply can no longer turn out to be raw, so the copy is dropped.
    if (m_step != Step::Header)
        m_headerChunks.clear();
    return Result::Waiting;
}

CompressedFrameParser::Result CompressedFrameParser::take(const uchar* p) {
    switch (m_step) {
    case Step::Header:
        return takeHeader(p);
    case Step::PaletteSize: {
        const int bytes = qFromLittleEndian<quint16>(p);
        // Two bytes per entry and at most 256 entries, the capacity of m_palette.
        if (bytes < 2 || bytes > 512 || bytes % 2)
            return fail(QStringLiteral("a palette of %1 bytes").arg(bytes));
        m_paletteEntries = bytes / 2;
        expect(Step::Palette, bytes);
        return Result::Waiting;
    }
    case Step::Palette:
        for (int i = 0; i < m_paletteEntries; ++i)
            m_palette[i] = rgb565ToRgb(qFromBigEndian<quint16>(p + 2 * i));
        // A new QImage has undefined pixels; takeRow() insists on full rows so that none of them
        // survive in a completed picture.
        m_picture = QImage(m_width, m_height, QImage::Format_RGB32);
        if (m_picture.isNull())
            return fail(QStringLiteral("not enough memory for the picture"));
        expect(Step::RowLength, 2);
        return Result::Waiting;
    case Step::RowLength: {
        const int n = qFromLittleEndian<quint16>(p);
        // Read as a length, "ch" is 0x6863 = 26723, far above the 2048 that the widest screen
        // allows, so a real row cannot be mistaken for the prompt.
        if (p[0] == 'c' && p[1] == 'h' && n > 2 * m_width)
            return fail(QStringLiteral("the prompt came after row %1 of %2").arg(m_row).arg(m_height));
        // No PackBits coding of a row needs more than one control byte per pixel.
        if (n > 2 * m_width)
            return fail(
                QStringLiteral("row %1 claims %2 bytes for %3 pixels").arg(m_row).arg(n).arg(m_width));
        // A row has at least one pixel, so zero bytes can never code it.
        if (n == 0)
            return fail(QStringLiteral("row %1 is empty").arg(m_row));
        expect(Step::Row, n);
        return Result::Waiting;
    }
    case Step::Row:
        return takeRow(p);
    case Step::Prompt:
        if (std::equal(p, p + 4, promptText)) {
            m_step = Step::Done;
            return Result::Completed;
        }
        return fail(QStringLiteral("unexpected bytes after the last row"));
    case Step::Done:
        break;
    }
    return m_result;
}

CompressedFrameParser::Result CompressedFrameParser::takeHeader(const uchar* p) {
    const int width = qFromLittleEndian<quint16>(p + 2);
    const int height = qFromLittleEndian<quint16>(p + 4);
    // "BM" alone could be a raw screen's first pixel (0x424D): the firmware's 8 bits per pixel and
    // its compression flag must follow too.
    if (p[6] != 8 || p[7] != 1) {
        // m_headerChunks already includes the current chunk, so rawBytes() is complete from the
        // first byte.
        m_raw = m_headerChunks;
        m_headerChunks.clear();
        m_step = Step::Done;
        return Result::NotCompressed;
    }
    if (width < 1 || height < 1 || width > maxSide || height > maxSide)
        return fail(QStringLiteral("the header names a %1 x %2 screen").arg(width).arg(height));
    // An empty expected size switches this check off.
    if (!m_expected.isEmpty() && QSize(width, height) != m_expected)
        return fail(QStringLiteral("the header names a %1 x %2 screen; the model's is %3 x %4")
                        .arg(width)
                        .arg(height)
                        .arg(m_expected.width())
                        .arg(m_expected.height()));
    m_width = width;
    m_height = height;
    expect(Step::PaletteSize, 2);
    return Result::Waiting;
}

// Decodes one PackBits row straight into the picture. For a width of 5, the bytes FE 03 01 00 02
// give a run of three pixels of colour 3, then two literals, colours 0 and 2. Every count is
// checked against the input left and the pixels left before it is used.
CompressedFrameParser::Result CompressedFrameParser::takeRow(const uchar* p) {
    const uchar* const end = p + m_need;
    auto* dst = reinterpret_cast<QRgb*>(m_picture.scanLine(m_row));
    const int width = m_width, entries = m_paletteEntries;
    int x = 0;
    while (p < end) {
        // The control byte is signed: 0 to 127 announces literals, a negative value a run.
        const int c = qint8(*p++);
        if (c >= 0) {
            const int count = c + 1;
            if (end - p < count)
                return fail(QStringLiteral("row %1 ends inside a literal").arg(m_row));
            if (x + count > width)
                return fail(QStringLiteral("row %1 decodes to more than %2 pixels").arg(m_row).arg(width));
            for (int i = 0; i < count; ++i) {
                const uchar index = p[i];
                if (index >= entries)
                    return fail(QStringLiteral("row %1 uses colour %2 of a %3-colour palette")
                                    .arg(m_row)
                                    .arg(index)
                                    .arg(entries));
                dst[x + i] = m_palette[index];
            }
            p += count;
            // -128 is PackBits' no-operation: it produces no pixels and has no data byte after it.
            x += count;
        } else if (c != -128) {
            // -1 gives a run of 2 and -127 one of 128.
            const int count = 1 - c;
            if (p == end)
                return fail(QStringLiteral("row %1 ends inside a run").arg(m_row));
            const uchar index = *p++;
            if (index >= entries)
                return fail(QStringLiteral("row %1 uses colour %2 of a %3-colour palette")
                                .arg(m_row)
                                .arg(index)
                                .arg(entries));
            if (x + count > width)
                return fail(QStringLiteral("row %1 decodes to more than %2 pixels").arg(m_row).arg(width));
            std::fill_n(dst + x, count, m_palette[index]);
            x += count;
        }
    }
    // Too many pixels were caught above, so this finds short rows.
    if (x != width)
        return fail(QStringLiteral("row %1 decodes to %2 of its %3 pixels").arg(m_row).arg(x).arg(width));
    // Advanced only after a whole row, so rowsDecoded() never counts a partial one.
    ++m_row;
    if (m_row == m_height)
        expect(Step::Prompt, 4);
    else
        expect(Step::RowLength, 2);
    return Result::Waiting;
}
