// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>

// A section prints its own table and returns the figure of its summary line, or nothing when
// it has none to give. Sections register under a key; the summary lines come in a fixed order
// (see bench_main.cpp), "n/a" for a section that is not built in.
using BenchSection = std::function<std::optional<double>()>;
bool registerBenchSection(const char* key, BenchSection run);

// Median wall time of one call of `work`, in microseconds, over `runs` calls after a warm-up.
double medianMicroseconds(int runs, const std::function<void()>& work);
