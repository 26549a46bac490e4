// SPDX-License-Identifier: GPL-3.0-or-later
// The NanoVNA-F layout test on arbitrary frames: the input repeated to one frame's size.
#include "decode/flayout.h"
#include "decode/models.h"

#include <QByteArray>
#include <cmath>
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
    // Eight pixels at most 186 apart each.
    constexpr double farthest = 8 * 186;
    for (const FLayoutEvidence::Direction* d : {&e.rows, &e.columns}) {
        for (const FLayoutEvidence::Partners* p : {&d->plain, &d->within, &d->between})
            if (p->pairs < 0 || !(p->equal >= 0 && p->equal <= 1) ||
                !(p->distance >= 0 && p->distance <= farthest))
                std::abort();
        if (!(d->balance() >= 0 && d->balance() <= 1) || !(d->ratio() > 0) || !std::isfinite(d->ratio()))
            std::abort();
    }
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
