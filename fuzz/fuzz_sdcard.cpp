// SPDX-License-Identifier: GPL-3.0-or-later
// The SD card reply parser on arbitrary bytes. The first byte picks the command, the second the
// chunk size, the third whether the data are dropped part-way (a cancelled fetch). The same
// bytes whole and in chunks must give the same result.
#include "capture/cardfile.h"
#include "capture/cardreply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    static const std::pair<CardReply::Command, QByteArray> commands[] = {
        {CardReply::Command::List, QByteArray()},
        {CardReply::Command::List, "*.bmp"},
        {CardReply::Command::Read, "VNA_250102_101112.bmp"},
        {CardReply::Command::Read, "f"},
        {CardReply::Command::Delete, "a.bmp"},
    };
    const auto& [command, argument] = commands[data[0] % 5];
    const qsizetype chunk = 1 + data[1] % 64;
    const bool discard = data[2] & 1;
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 3, qsizetype(size) - 3);

    CardReply whole;
    whole.start(command, argument);
    whole.append(input);
    whole.stalled();

    CardReply split;
    split.start(command, argument);
    for (qsizetype at = 0; at < input.size(); at += chunk) {
        split.append(input.sliced(at, std::min(chunk, input.size() - at)));
        if (discard && at == 0)
            split.discardData();
    }
    split.stalled();
    if (whole.result() != split.result() || whole.problem() != split.problem() ||
        whole.received() != split.received() || whole.files().size() != split.files().size())
        std::abort();
    if (!discard && whole.data() != split.data())
        std::abort();
    if (whole.expected() >= 0 &&
        (whole.received() > whole.expected() || whole.expected() > CardReply::maxFileBytes))
        std::abort();
    for (const CardFile& f : whole.files())
        CardFiles::savedAt(f.name);
    return 0;
}
