#pragma once

#include <QtGlobal>

// The two NanoVNA-F layouts send frames of the same size: v3.1 plain rows, v2.2 four
// interleaved quadrants with red and blue swapped. A real screen is mostly flat areas, so the
// right layout shows far more equal horizontal neighbours than the wrong one, which scatters
// them.
struct FLayoutChoice {
    int model = -1;           // the chosen model's index
    qint64 plainScore = 0;    // equal horizontal neighbours read as v3.1
    qint64 quadrantScore = 0; // the same read as v2.2
};

// `bytes` is one NanoVNA-F frame (768,000 bytes); PanelError for any other size. A tie keeps
// v3.1, the current firmware.
FLayoutChoice chooseFLayout(const char* bytes, qint64 size);
