// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Only for tests that have the stand-in (it needs a pseudo-terminal): header only, so the
// support library builds without it.
#include "fake_instrument.h"

#include <QStringList>
#include <memory>

// A stand-in started on its pseudo-terminal; every line it hears is added to `heard`, which must
// outlive it.
inline std::unique_ptr<FakeInstrument> startHeardStandIn(const FakeInstrument::Options& options,
                                                         QStringList* heard) {
    auto vna = std::make_unique<FakeInstrument>(options);
    vna->Start();
    QObject::connect(vna.get(), &FakeInstrument::LineReceived, vna.get(),
                     [heard](const QString& line) { *heard << line; });
    return vna;
}
