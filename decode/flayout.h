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
// neighbouring screen row.
struct FLayoutEvidence {
    // Runs along the frame's rows (their partners on other rows), or along its columns.
    struct Direction {
        qint64 runs = 0;     // runs of more than one colour
        double plain = 0;    // share found again on the next frame row (column): v3.1's neighbour
        double within = 0;   // ... in the other half: v2.2's neighbour inside a 2 x 2 block
        double between = 0;  // ... in the other half, one further: v2.2's neighbour across blocks
        bool usable() const; // enough runs, and more repeating than chance gives
        // v3.1's neighbours over v2.2's: far above 1 for a v3.1 frame, about 1 or below for v2.2.
        double ratio() const;
    };
    Direction rows;
    Direction columns;
    // How alike, pixel by pixel, v2.2's neighbours inside and across blocks differ (1 = alike). A
    // v3.1 screen that repeats every half screen (a bare grid) reads as v2.2 with every pixel
    // doubled: inside the blocks nothing differs, and that is no proof of v2.2.
    double blockBalance = 1;

    // The larger ratio of the usable directions; 0 when none is.
    double ratio() const;
    bool showsPlain() const;
    bool showsQuadrants() const;

    // The ratio at or above which a frame is v3.1, at or below which it is v2.2; between the two
    // nothing is proved.
    static constexpr double plainRatio = 4.0;
    static constexpr double quadrantRatio = 2.0;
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
