// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decode/types.h"

#include <QString>

// A raw capture file is the saved reply to "capture\r\n" of an 800 x 480 instrument: the echo,
// the frame buffer, then the prompt and anything else, which is ignored.
constexpr qint64 RawEchoSize = 9;
constexpr qint64 RawFrameSize = 768000;
constexpr qint64 RawMinFileSize = RawEchoSize + RawFrameSize;

// F := at most maxBytes from the start of the file. A missing file leaves F empty and is not
// an error; one that exists but is no regular file (a folder, FIFO or device) or cannot be
// opened or read throws PanelError.
void readFileBytes(const QString& fileName, TByteArr& F, qint64 maxBytes);

// DumpBytes[0..767999] := file bytes 9..768008. Throws PanelError naming the file when it is
// missing, cannot be opened or is too short; DumpBytes is then left untouched. DumpBytes
// shorter than the frame is grown to it.
void loadRawCapture(const QString& fileName, TByteArr& DumpBytes);
