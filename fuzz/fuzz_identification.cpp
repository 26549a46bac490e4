// SPDX-License-Identifier: GPL-3.0-or-later
// The shell reply reader and the info/version parser on arbitrary bytes. The first byte picks
// the command, the second the chunk size; what the reader returns goes to the parser.
#include "capture/identification.h"
#include "capture/shellreplyreader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    static const QByteArray commands[] = {QByteArray(), "info", "version", "capture"};
    const QByteArray& command = commands[data[0] % 4];
    const qsizetype chunk = 1 + data[1] % 64;
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 2, qsizetype(size) - 2);

    ShellReplyReader reader;
    reader.reset(command);
    for (qsizetype at = 0; at < input.size(); at += chunk)
        reader.append(input.sliced(at, std::min(chunk, input.size() - at)));
    if (reader.result() == ShellReplyReader::Result::Reply) {
        const InstrumentIdentity id = identifyFromReplies(reader.text(), reader.text());
        id.statusText();
        id.supportsCompressedCapture();
        id.supportsLiveRefresh();
        if (id.model)
            modelAt(*id.model);
        // A descriptor that outranks the replies, as a tinyPFA's does.
        const UsbDescriptor pfa{true, 0x0483, 0x5740, QStringLiteral("tinysa.org"),
                                QStringLiteral("tinyPFA")};
        withUsbGuess(id, guessFromUsb(pfa)).statusText();
    }
    const QString text = QString::fromLatin1(input);
    const qsizetype half = text.size() / 2;
    identifyFromReplies(text.left(half), text.mid(half)).statusText();
    parseFirmwareVersion(text);
    return 0;
}
