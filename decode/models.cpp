#include "decode/models.h"

const std::array<ModelInfo, ModelCount>& ModelTable() {
    static const std::array<ModelInfo, ModelCount> table{{
        {0, "NanoVNA-F v3,1", "F v3.1", 800, 480, true, false, false, true, false},
        {1, "NanoVNA-F v2.2", "F v2.2", 800, 480, true, true, true, true, false},
        {2, "NanoVNA-H 4", "H 4", 480, 320, false, false, false, false, true},
        {3, "NanoVNA H (2.8\")", "Tavro", 320, 240, false, false, false, true, true},
        {4, "tinySA", "tinySA", 320, 240, false, false, false, true, true},
    }};
    return table;
}

const ModelInfo& ModelAt(DeviceModel model) {
    if (model < 0 || model >= ModelCount)
        throw PanelError(QStringLiteral("Unknown instrument model %1").arg(model));
    return ModelTable()[size_t(model)];
}

std::optional<DeviceModel> FindModelBySettingsName(const QString& name) {
    for (const ModelInfo& m : ModelTable())
        if (name == QLatin1String(m.settingsName))
            return m.model;
    return std::nullopt;
}

void ApplyModelGeometry(DeviceModel model, Geometry& geometry, TByteArr& DumpBytes, ColorArr& PixelColors) {
    const ModelInfo& m = ModelAt(model);
    geometry.ModelName = QString::fromLatin1(m.settingsName);
    geometry.ScreenWidth = m.width;
    geometry.ScreenHeight = m.height;
    geometry.PixelCount = m.width * m.height;
    geometry.DumpSize = 2 * geometry.PixelCount;
    DumpBytes.resize(size_t(geometry.DumpSize), 0);
    PixelColors.resize(size_t(geometry.PixelCount), 0);
}
