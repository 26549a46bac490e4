// SPDX-License-Identifier: GPL-3.0-or-later
// "Open RAW" on any file, then the frame decoding on any bytes for every model.
#include "capture/rawfile.h"
#include "decode/framedecoder.h"
#include "decode/models.h"
#include "decode/types.h"
#include "scratchfile.h"

#include <QFile>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = scratchFile("capture.hex");
    FuzzedDataProvider fdp(data, size);
    const int model = fdp.ConsumeIntegralInRange<int>(0, modelCount() - 1);
    const bool fullSize = fdp.ConsumeBool();
    const std::string rest = fdp.ConsumeRemainingBytesAsString();
    QByteArray content(rest.data(), qsizetype(rest.size()));
    if (fullSize && !content.isEmpty()) // long enough to load: the input repeated
        content = content.repeated(RawMinFileSize / content.size() + 1).left(RawMinFileSize + (size % 16));
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size());
    }

    // A raw file is an 800 x 480 frame in the selected model's byte order.
    FrameFormat format = modelAt(model).frame;
    format.width = 800;
    format.height = 480;
    TByteArr dump;
    try {
        loadRawCapture(path, dump);
        FUZZ_CHECK(content.size() >= RawMinFileSize &&
                   std::memcmp(dump.data(), content.constData() + RawEchoSize, size_t(RawFrameSize)) == 0);
    } catch (const PanelError&) {
        FUZZ_CHECK(content.size() < RawMinFileSize);
        // Any bytes at all still go through the decoder, as a frame of the model's own size.
        format = modelAt(model).frame;
        dump.assign(size_t(std::max<qint64>(format.pixelBytes(), 0)), 0);
        std::memcpy(dump.data(), content.constData(), std::min(dump.size(), size_t(content.size())));
    }
    QImage picture;
    if (format.pixelBytes() > 0) {
        decodeFrame(format, reinterpret_cast<const char*>(dump.data()), format.pixelBytes(), picture);
        FUZZ_CHECK(picture.size() == QSize(format.width, format.height));
    }
    return 0;
}
