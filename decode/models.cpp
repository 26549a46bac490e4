// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/models.h"

#include "decode/types.h"

// Keeps the list of known instruments and answers lookups in it. The other functions all go
// through this table, where a model is identified by its row index. modelAt turns an index into
// its row and throws on a bad one, while the two find functions go the other way and return an
// empty optional when they have no answer.
const std::vector<ModelInfo>& modelTable() {
    constexpr auto F = InstrumentFamily::NanoVnaF, DH = InstrumentFamily::NanoVnaDH,
                   TinySA = InstrumentFamily::TinySa, V2 = InstrumentFamily::V2,
                   SV = InstrumentFamily::Sysjoint, JNC = InstrumentFamily::JncRadio,
                   PFA = InstrumentFamily::TinyPfa;
    constexpr auto shell = WireProtocol::TextShell, binary = WireProtocol::V2Binary;
    // Built on the first call and kept until the program ends, so references to rows stay valid.
    // The values are positional: the three flags in the inner braces are lowByteFirst,
    // redBlueSwapped and quadrants, and rows that stop early get a null infoName.
    static const std::vector<ModelInfo> table{
        {"NanoVNA-F v3,1", "F v3.1", {800, 480, true, false, false}, false, F, shell, false, "NanoVNA-F_V3"},
        {"NanoVNA-F v2.2", "F v2.2", {800, 480, true, true, true}, false, F, shell, false},
        {"NanoVNA-H 4", "H 4", {480, 320, false, false, false}, true, DH, shell, true},
        // Every 320 x 240 NanoVNA: the original, -H and -D on the F072 board.
        {"NanoVNA H (2.8\")", "Tavro", {320, 240, false, false, false}, true, DH, shell, true},
        {"tinySA", "tinySA", {320, 240, false, false, false}, true, TinySA, shell, true},
        {"tinySA Ultra", "tinySA Ultra", {480, 320, false, false, false}, true, TinySA, shell, true},
        {"NanoVNA V2 / LiteVNA", "V2", {320, 240, false, false, false}, true, V2, binary, false},
        // Stored settings name models by index too: new rows go below.
        {"SV4401A", "SV4401A", {1024, 600, true, false, false}, false, SV, shell, false, "SV4401A"},
        {"SV6301A", "SV6301A", {1024, 600, true, false, false}, false, SV, shell, false, "SV6301A"},
        {"JNCRadio VNA 3G",
         "JNCRadio VNA 3G",
         {800, 480, true, false, false},
         false,
         JNC,
         shell,
         false,
         "JNCRadio_VNA_3G"},
        // Whether its firmware pushes the screen is not known: Live polls.
        {"tinyPFA", "tinyPFA", {480, 320, false, false, false}, true, PFA, shell, false},
    };
    return table;
}

int modelCount() {
    return int(modelTable().size());
}

const ModelInfo& modelAt(int model) {
    // The test for negatives has to come before the cast to size_t, which would turn -1 into a
    // huge index.
    if (model < 0 || model >= modelCount())
        throw PanelError(QStringLiteral("Unknown instrument model %1").arg(model));
    return modelTable()[size_t(model)];
}

QString modelNote(const ModelInfo& model) {
    if (model.protocol == WireProtocol::V2Binary)
        return QStringLiteral("Screen of the size each reply names");
    return QStringLiteral("Screen %1 x %2").arg(model.width()).arg(model.height());
}

// Compares with settingsName, not the caption: "Tavro" gives 3.
std::optional<int> findModelBySettingsName(const QString& name) {
    for (int i = 0; i < modelCount(); ++i)
        if (name == QLatin1String(modelTable()[size_t(i)].settingsName))
            return i;
    return std::nullopt;
}

std::optional<int> findModel(InstrumentFamily family, QSize screen) {
    std::optional<int> found;
    for (int i = 0; i < modelCount(); ++i) {
        const ModelInfo& m = modelTable()[size_t(i)];
        // The default QSize() is -1 x -1 and counts as empty, so leaving the size out matches on
        // family alone.
        if (m.family != family || (!screen.isEmpty() && QSize(m.width(), m.height()) != screen))
            continue;
        // A second match makes the answer ambiguous, so the search gives up. NanoVnaDH at 480 x
        // 320 gives 2, but without a size it fits two rows and gives nothing.
        if (found)
            return std::nullopt;
        found = i;
    }
    return found;
}
