// SPDX-License-Identifier: GPL-3.0-or-later
// The NanoVNA-F layout test on arbitrary frames: the input repeated to one frame's size.
#include "decode/flayout.h"
#include "decode/models.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    constexpr qsizetype frameBytes = 800 * 480 * 2;
    QByteArray frame(frameBytes, '\0');
    for (qsizetype at = 0; at < frameBytes; ++at)
        frame[at] = char(data[size_t(at) % size]);
    const FLayoutEvidence e = measureFLayout(frame);
    for (const FLayoutEvidence::Direction* d : {&e.rows, &e.columns})
        for (const double share : {d->plain, d->within, d->between})
            if (share < 0 || share > 1)
                std::abort();
    if (e.showsPlain() && e.showsQuadrants())
        std::abort();
    // Either NanoVNA-F selection ends on a NanoVNA-F model.
    for (int model = 0; model < modelCount(); ++model) {
        const int chosen = chooseFLayout(model, frame);
        if (modelAt(model).family == InstrumentFamily::NanoVnaF
                ? modelAt(chosen).family != InstrumentFamily::NanoVnaF
                : chosen != model)
            std::abort();
    }
    return 0;
}
