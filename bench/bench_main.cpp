// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Holds the register of benchmark sections, runs them and prints their figures. Sections are added
// by initialisers of globals in other files, whose order is not fixed, so the map is built on
// first use. main goes through the fixed summary table, lets each section print its own table, and
// prints the summary lines after all of them.
std::map<std::string, BenchSection>& Sections() {
    static std::map<std::string, BenchSection> sections;
    return sections;
}

struct SummaryLine {
    const char* key;
    const char* label;
};

// Tools read the last lines, so their order and wording stay fixed.
constexpr SummaryLine SummaryLines[] = {
    {"decode", "worst decode ratio to memcpy"},
    {"receive", "worst chunked/whole receive ratio"},
    {"live", "live pushes per second"},
    {"compressed", "worst compressed/raw decode ratio"},
    {"capture", "compressed capture speed-up at 115200 baud"},
    {"serve", "serve latency median ms with 20 viewers"},
    {"record", "worst recording cpu percent of a core"},
};

} // namespace

// Returns a value so that it can initialise a global. Registering a key again replaces the earlier
// section.
bool registerBenchSection(const char* key, BenchSection run) {
    Sections()[key] = std::move(run);
    return true;
}

double medianMicroseconds(int runs, const std::function<void()>& work) {
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < 3; ++i)
        work();
    std::vector<double> times;
    times.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    // Puts the middle value in its place without a full sort. For 201 runs that is index 100; an
    // even count gives the upper of the two middle values. `runs` must be at least 1.
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[size_t(runs / 2)];
}

// `panelsnap-bench KEY` runs that section alone.
int main(int argc, char* argv[]) {
    const std::string only = argc > 1 ? argv[1] : "";
    std::vector<std::optional<double>> figures;
    for (const SummaryLine& line : SummaryLines) {
        // A section left out or not registered yields an empty figure, so figures[i] still belongs
        // to SummaryLines[i] below.
        const auto it = only.empty() || only == line.key ? Sections().find(line.key) : Sections().end();
        figures.push_back(it == Sections().end() ? std::nullopt : it->second());
        std::printf("\n");
    }
    for (size_t i = 0; i < figures.size(); ++i) {
        if (figures[i])
            std::printf("%s: %.2f\n", SummaryLines[i].label, *figures[i]);
        else
            std::printf("%s: n/a\n", SummaryLines[i].label);
    }
    return 0;
}
