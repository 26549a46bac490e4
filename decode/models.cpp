#include "decode/models.h"

#include "decode/types.h"

const std::vector<ModelInfo>& modelTable() {
    static const std::vector<ModelInfo> table{
        {"NanoVNA-F v3,1", "F v3.1", {800, 480, true, false, false}, false},
        {"NanoVNA-F v2.2", "F v2.2", {800, 480, true, true, true}, false},
        {"NanoVNA-H 4", "H 4", {480, 320, false, false, false}, true},
        {"NanoVNA H (2.8\")", "Tavro", {320, 240, false, false, false}, true},
        {"tinySA", "tinySA", {320, 240, false, false, false}, true},
    };
    return table;
}

int modelCount() {
    return int(modelTable().size());
}

const ModelInfo& modelAt(int model) {
    if (model < 0 || model >= modelCount())
        throw PanelError(QStringLiteral("Unknown instrument model %1").arg(model));
    return modelTable()[size_t(model)];
}

std::optional<int> findModelBySettingsName(const QString& name) {
    for (int i = 0; i < modelCount(); ++i)
        if (name == QLatin1String(modelTable()[size_t(i)].settingsName))
            return i;
    return std::nullopt;
}
