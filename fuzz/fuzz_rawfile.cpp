// "Open RAW" on any file, then the frame decoding on any bytes for every model.
#include "capture/rawfile.h"
#include "decode/frame.h"
#include "decode/pixel.h"
#include "scratchfile.h"

#include <QFile>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = scratchFile("capture.hex");
    FuzzedDataProvider fdp(data, size);
    const DeviceModel model = fdp.ConsumeIntegralInRange<int>(0, ModelCount - 1);
    const bool fullSize = fdp.ConsumeBool();
    const std::string rest = fdp.ConsumeRemainingBytesAsString();
    QByteArray content(rest.data(), qsizetype(rest.size()));
    if (fullSize && !content.isEmpty()) // long enough to load: the input repeated
        content = content.repeated(RawMinFileSize / content.size() + 1).left(RawMinFileSize + (size % 16));
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size());
    }

    Geometry geometry;
    TByteArr dump;
    ColorArr colors;
    ApplyModelGeometry(model, geometry, dump, colors);
    try {
        applyRawGeometry(geometry, dump, colors);
        loadRawCapture(path, dump);
        FUZZ_CHECK(content.size() >= RawMinFileSize &&
                   std::memcmp(dump.data(), content.constData() + RawEchoSize, size_t(RawFrameSize)) == 0);
    } catch (const PanelError&) {
        FUZZ_CHECK(content.size() < RawMinFileSize);
        ApplyModelGeometry(model, geometry, dump, colors);
        std::memcpy(dump.data(), content.constData(), std::min(dump.size(), size_t(content.size())));
    }

    ColorArr reordered(ReorderedColorsSize, 0);
    QImage screen(geometry.ScreenWidth, geometry.ScreenHeight, QImage::Format_RGB32);
    QImage view = screen;
    DecodeDump(model, geometry.PixelCount, dump, colors);
    PaintDump(model, geometry.ScreenWidth, geometry.ScreenHeight, colors, reordered, screen, &view);
    return 0;
}
