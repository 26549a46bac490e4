// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/flayout.h"

#include "decode/framedecoder.h"
#include "decode/models.h"
#include "decode/types.h"

#include <QtEndian>
#include <algorithm>

namespace {

constexpr int runLength = 8;
// Below these a direction says nothing: too few runs, or repeats no likelier than in noise
// (eight pixels of two colours match by chance one time in 256).
constexpr qint64 runsNeeded = 100;
constexpr double repeatsNeeded = 0.05;
constexpr double balanceNeeded = 0.2;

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
    Frame(const char* bytes, int width, int height) : m_bytes(bytes), m_width(width), m_height(height) {}
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Equality does not depend on byte order, so words are read in the machine's.
    quint16 at(int r, int c) const {
        return qFromUnaligned<quint16>(m_bytes + 2 * (qint64(r) * m_width + c));
    }

private:
    const char* m_bytes;
    int m_width;
    int m_height;
};

struct RunTally {
    qint64 runs = 0;
    qint64 plain = 0, within = 0, between = 0;
};

// A run of `runLength` pixels from (r, c) stepping by (dr, dc), compared with the run of the
// same shape at (r2, c2).
bool uniform(const Frame& f, int r, int c, int dr, int dc) {
    const quint16 first = f.at(r, c);
    for (int i = 1; i < runLength; ++i)
        if (f.at(r + i * dr, c + i * dc) != first)
            return false;
    return true;
}

bool same(const Frame& f, int r, int c, int r2, int c2, int dr, int dc) {
    for (int i = 0; i < runLength; ++i)
        if (f.at(r + i * dr, c + i * dc) != f.at(r2 + i * dr, c2 + i * dc))
            return false;
    return true;
}

FLayoutEvidence::Direction shares(const RunTally& t) {
    FLayoutEvidence::Direction d;
    d.runs = t.runs;
    if (t.runs > 0) {
        d.plain = double(t.plain) / double(t.runs);
        d.within = double(t.within) / double(t.runs);
        d.between = double(t.between) / double(t.runs);
    }
    return d;
}

// Runs along rows, partners on other rows. A run starts on the left half; its plain partner is
// the next row (each half's own), the v2.2 ones are the same row's right half (screen row 2k+1)
// and the next row's left half after that (2k+2).
FLayoutEvidence::Direction alongRows(const Frame& f) {
    const int hw = f.width() / 2, hh = f.height() / 2;
    RunTally t;
    for (int r = 0; r < f.height(); ++r) {
        const bool hasNext = r + 1 < f.height() && r + 1 != hh;
        for (int c = 0; c + runLength <= hw; c += runLength) {
            if (uniform(f, r, c, 0, 1))
                continue;
            ++t.runs;
            t.plain += hasNext && same(f, r, c, r + 1, c, 0, 1);
            t.within += same(f, r, c, r, c + hw, 0, 1);
            t.between += hasNext && same(f, r, c + hw, r + 1, c, 0, 1);
        }
    }
    return shares(t);
}

// The same with rows and columns exchanged: the lower half of a column is screen column 2k+1.
FLayoutEvidence::Direction alongColumns(const Frame& f) {
    const int hw = f.width() / 2, hh = f.height() / 2;
    RunTally t;
    for (int c = 0; c < f.width(); ++c) {
        const bool hasNext = c + 1 < f.width() && c + 1 != hw;
        for (int r = 0; r + runLength <= hh; r += runLength) {
            if (uniform(f, r, c, 1, 0))
                continue;
            ++t.runs;
            t.plain += hasNext && same(f, r, c, r, c + 1, 1, 0);
            t.within += same(f, r, c, r + hh, c, 1, 0);
            t.between += hasNext && same(f, r + hh, c, r, c + 1, 1, 0);
        }
    }
    return shares(t);
}

// Unequal v2.2 neighbours inside 2 x 2 blocks over those across blocks, pixel by pixel.
double blockBalance(const Frame& f) {
    const int hw = f.width() / 2, hh = f.height() / 2;
    qint64 within = 0, between = 0;
    for (int r = 0; r < f.height(); ++r)
        for (int c = 0; c < f.width(); ++c) {
            const quint16 w = f.at(r, c);
            if (c < hw) {
                within += w != f.at(r, c + hw);
                if (r + 1 < f.height() && r + 1 != hh)
                    between += f.at(r, c + hw) != f.at(r + 1, c);
            }
            if (r < hh) {
                within += w != f.at(r + hh, c);
                if (c + 1 < f.width() && c + 1 != hw)
                    between += f.at(r + hh, c) != f.at(r, c + 1);
            }
        }
    const qint64 high = std::max(within, between);
    return high > 0 ? double(std::min(within, between)) / double(high) : 1.0;
}

} // namespace

bool FLayoutEvidence::Direction::usable() const {
    return runs >= runsNeeded && std::max({plain, within, between}) >= repeatsNeeded;
}

double FLayoutEvidence::Direction::ratio() const {
    const double neighbours = std::min(within, between);
    // Half a run's worth keeps "never repeated" finite and still far above any threshold.
    const double floor = 0.5 / double(std::max<qint64>(runs, 1));
    return (plain + floor) / (neighbours + floor);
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
    return r > 0 && r <= quadrantRatio && blockBalance >= balanceNeeded;
}

FLayoutEvidence measureFLayout(QByteArrayView frame) {
    const FrameFormat& format = modelAt(fModels().plain).frame;
    if (frame.size() != format.pixelBytes())
        throw PanelError(QStringLiteral("A NanoVNA-F frame has %1 bytes, not %2")
                             .arg(format.pixelBytes())
                             .arg(frame.size()));
    const Frame f(frame.data(), format.width, format.height);
    FLayoutEvidence e;
    e.rows = alongRows(f);
    e.columns = alongColumns(f);
    e.blockBalance = blockBalance(f);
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
