// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QImage>

// The two NanoVNA-F layouts send frames of one size: v3.1 plain rows; v2.2 four quadrants
// interleaved (each 2 x 2 block of the screen takes one pixel from each) with red and blue
// swapped. In the v2.2 layout the two halves of a frame row are neighbouring screen rows, and
// the upper and lower halves of a frame column neighbouring screen columns; in v3.1 they are
// half a screen apart. So the frame is compared with itself in short runs of pixels: a run that
// is not one colour seldom repeats half a screen away by chance, but mostly does on the
// neighbouring screen row. Two measures of each pair of runs weigh in: whether it repeats
// exactly, and how far apart its colours are; a dotted grid fools the first a little (a dotted
// line repeats two pixels on) but not the second.
struct FLayoutEvidence {
    // One kind of partner: pairs of runs of which at least one has more than one colour.
    struct Partners {
        qint64 pairs = 0;
        double equal = 0;    // share of the pairs that repeat exactly
        double distance = 0; // mean RGB565 distance of a pair (each channel on a 0..62 scale)
    };
    // Runs along the frame's rows (their partners on other rows), or along its columns.
    struct Direction {
        Partners plain;      // the next frame row (column): v3.1's neighbour
        Partners within;     // the other half: v2.2's neighbour inside a 2 x 2 block
        Partners between;    // the other half, one further: v2.2's neighbour across blocks
        bool usable() const; // enough pairs, and more repeating than chance gives
        // Whether v2.2's two neighbours differ alike. A v3.1 screen that repeats every half
        // screen (a bare grid) reads as v2.2 with every pixel doubled: inside the blocks nothing
        // differs, and that is no proof of v2.2.
        bool balanced() const;
        double balance() const; // 1 = alike, 0 = one never differs
        // v3.1's neighbours over v2.2's, by exact repeats and by distance; each far above 1 for
        // a v3.1 frame and about 1 or below for v2.2.
        double repeatRatio() const;
        double distanceRatio() const;
        // Both together, as independent evidence multiplies.
        double ratio() const { return repeatRatio() * distanceRatio(); }
    };
    Direction rows;
    Direction columns;

    // The larger ratio of the usable directions; 0 when none is.
    double ratio() const;
    bool showsPlain() const;
    // Also needs every usable direction balanced.
    bool showsQuadrants() const;

    // The ratio at or above which a frame is v3.1, at or below which it is v2.2; between the two
    // nothing is proved.
    static constexpr double plainRatio = 32.0;
    static constexpr double quadrantRatio = 4.0;
};

// `frame` is one NanoVNA-F frame (768,000 bytes); PanelError for any other size.
FLayoutEvidence measureFLayout(QByteArrayView frame);

// The model to read a NanoVNA-F frame as: the selected one unless the frame shows the other
// layout beyond doubt. Flat screens, noise and patterns repeating every half screen prove
// nothing and keep the user's choice. Any other selected model is returned as it is.
int chooseFLayout(int selectedModel, QByteArrayView frame);

// `picture` is `frame` decoded as `selectedModel`; when the frame shows the other layout it is
// decoded again that way. Returns the model the picture shows.
int settleFLayout(int selectedModel, QByteArrayView frame, QImage& picture);
