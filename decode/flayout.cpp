// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/flayout.h"

#include "decode/framedecoder.h"
#include "decode/models.h"
#include "decode/types.h"

#include <QtEndian>
#include <algorithm>
#include <cstdlib>

namespace {

constexpr int runLength = 8;
// Below these a direction says nothing: too few pairs, or repeats no likelier than in noise
// (eight pixels of two colours match by chance one time in 256).
constexpr qint64 pairsNeeded = 100;
constexpr double repeatsNeeded = 0.05;
constexpr double balanceNeeded = 0.5;

struct FPair {
    int plain = -1;
    int quadrants = -1;
};

FPair fModels() {
    FPair pair;
    for (int i = 0; i < modelCount(); ++i) {
        const ModelInfo& m = modelAt(i);
        if (m.family == InstrumentFamily::NanoVnaF)
            (m.frame.quadrants ? pair.quadrants : pair.plain) = i;
    }
    return pair;
}

class Frame {
public:
    Frame(const FrameFormat& format, const char* bytes)
        : m_bytes(bytes), m_width(format.width), m_height(format.height), m_lowFirst(format.lowByteFirst) {}
    int width() const { return m_width; }
    int height() const { return m_height; }
    quint16 at(int r, int c) const {
        const char* p = m_bytes + 2 * (qint64(r) * m_width + c);
        return m_lowFirst ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    }

private:
    const char* m_bytes;
    int m_width;
    int m_height;
    bool m_lowFirst;
};

// Red and blue weigh double so that each channel spans 0..62: v2.2 swaps the two, and the
// distance must not care.
int distance565(quint16 a, quint16 b) {
    return 2 * std::abs((a >> 11) - (b >> 11)) + std::abs(((a >> 5) & 0x3F) - ((b >> 5) & 0x3F)) +
           2 * std::abs((a & 0x1F) - (b & 0x1F));
}

struct Tally {
    qint64 pairs = 0, equal = 0, distance = 0;

    // The run of `runLength` pixels from (r, c) stepping by (dr, dc) against the run of the same
    // shape at (r2, c2). Two runs of one colour each are passed over: flat areas are alike
    // everywhere, so they would only dilute the evidence.
    void add(const Frame& f, int r, int c, int r2, int c2, int dr, int dc) {
        const quint16 first = f.at(r, c), first2 = f.at(r2, c2);
        bool flat = true, flat2 = true;
        int apart = 0;
        for (int i = 0; i < runLength; ++i) {
            const quint16 a = f.at(r + i * dr, c + i * dc), b = f.at(r2 + i * dr, c2 + i * dc);
            flat = flat && a == first;
            flat2 = flat2 && b == first2;
            if (a != b)
                apart += distance565(a, b);
        }
        if (flat && flat2)
            return;
        ++pairs;
        equal += apart == 0;
        distance += apart;
    }

    FLayoutEvidence::Partners partners() const {
        FLayoutEvidence::Partners p;
        p.pairs = pairs;
        if (pairs > 0) {
            p.equal = double(equal) / double(pairs);
            p.distance = double(distance) / double(pairs);
        }
        return p;
    }
};

struct DirectionTally {
    Tally plain, within, between;

    FLayoutEvidence::Direction direction() const {
        FLayoutEvidence::Direction d;
        d.plain = plain.partners();
        d.within = within.partners();
        d.between = between.partners();
        return d;
    }
};

// Runs along row `r`. A run on the left half has its v2.2 partners on the same row's right half
// (screen row 2k+1) and, from there, on the next row's left half (2k+2); its plain partner, as
// that of a run on the right half, is the next row.
void alongRow(const Frame& f, int r, DirectionTally& t) {
    const int hw = f.width() / 2;
    const bool hasNext = r + 1 < f.height() && r + 1 != f.height() / 2;
    for (int c = 0; c + runLength <= hw; c += runLength) {
        t.within.add(f, r, c, r, c + hw, 0, 1);
        if (hasNext) {
            t.plain.add(f, r, c, r + 1, c, 0, 1);
            t.plain.add(f, r, c + hw, r + 1, c + hw, 0, 1);
            t.between.add(f, r, c + hw, r + 1, c, 0, 1);
        }
    }
}

// The same with rows and columns exchanged, for the runs down the columns from row `r` of the
// upper half: the lower half of a column is screen column 2k+1.
void downColumns(const Frame& f, int r, DirectionTally& t) {
    const int hw = f.width() / 2, hh = f.height() / 2;
    for (int c = 0; c < f.width(); ++c) {
        t.within.add(f, r, c, r + hh, c, 1, 0);
        if (c + 1 < f.width() && c + 1 != hw) {
            t.plain.add(f, r, c, r, c + 1, 1, 0);
            t.plain.add(f, r + hh, c, r + hh, c + 1, 1, 0);
            t.between.add(f, r + hh, c, r, c + 1, 1, 0);
        }
    }
}

// Half a pair's worth keeps "never repeated" and "never apart" finite, and still far beyond
// either threshold.
double floorFor(const FLayoutEvidence::Partners& p) {
    return 0.5 / double(std::max<qint64>(p.pairs, 1));
}

} // namespace

bool FLayoutEvidence::Direction::usable() const {
    return std::min({plain.pairs, within.pairs, between.pairs}) >= pairsNeeded &&
           std::max({plain.equal, within.equal, between.equal}) >= repeatsNeeded;
}

double FLayoutEvidence::Direction::balance() const {
    const double a = 1 - within.equal, b = 1 - between.equal;
    const double high = std::max(a, b);
    return high > 0 ? std::min(a, b) / high : 0.0;
}

bool FLayoutEvidence::Direction::balanced() const {
    return balance() >= balanceNeeded;
}

double FLayoutEvidence::Direction::repeatRatio() const {
    const double floor = floorFor(plain);
    return (plain.equal + floor) / (std::min(within.equal, between.equal) + floor);
}

double FLayoutEvidence::Direction::distanceRatio() const {
    const double floor = floorFor(plain);
    return (std::min(within.distance, between.distance) + floor) / (plain.distance + floor);
}

double FLayoutEvidence::ratio() const {
    double r = 0;
    for (const Direction* d : {&rows, &columns})
        if (d->usable())
            r = std::max(r, d->ratio());
    return r;
}

bool FLayoutEvidence::showsPlain() const {
    return ratio() >= plainRatio;
}

bool FLayoutEvidence::showsQuadrants() const {
    const double r = ratio();
    if (r <= 0 || r > quadrantRatio)
        return false;
    for (const Direction* d : {&rows, &columns})
        if (d->usable() && !d->balanced())
            return false;
    return true;
}

FLayoutEvidence measureFLayout(QByteArrayView frame) {
    const FrameFormat& format = modelAt(fModels().plain).frame;
    if (frame.size() != format.pixelBytes())
        throw PanelError(QStringLiteral("A NanoVNA-F frame has %1 bytes, not %2")
                             .arg(format.pixelBytes())
                             .arg(frame.size()));
    const Frame f(format, frame.data());
    const int hh = f.height() / 2;
    DirectionTally rows, columns;
    // One sweep down the upper half takes the matching rows of the lower half along, so both
    // directions read each part of the frame while it is in the cache.
    for (int r = 0; r < hh; ++r) {
        alongRow(f, r, rows);
        alongRow(f, r + hh, rows);
        if (r % runLength == 0 && r + runLength <= hh)
            downColumns(f, r, columns);
    }
    FLayoutEvidence e;
    e.rows = rows.direction();
    e.columns = columns.direction();
    return e;
}

int chooseFLayout(int selectedModel, QByteArrayView frame) {
    const FPair models = fModels();
    if (selectedModel != models.plain && selectedModel != models.quadrants)
        return selectedModel;
    const FLayoutEvidence e = measureFLayout(frame);
    if (selectedModel == models.plain && e.showsQuadrants())
        return models.quadrants;
    if (selectedModel == models.quadrants && e.showsPlain())
        return models.plain;
    return selectedModel;
}

int settleFLayout(int selectedModel, QByteArrayView frame, QImage& picture) {
    const int model = chooseFLayout(selectedModel, frame);
    if (model != selectedModel)
        decodeFrame(modelAt(model).frame, frame.data(), frame.size(), picture);
    return model;
}
