// SPDX-License-Identifier: GPL-3.0-or-later
#include "standinfamily.h"

#include "decode/types.h"

namespace {
InstrumentFamily appFamilyOf(FirmwareKind firmware) {
    switch (firmware) {
    case FirmwareKind::NanoVnaF:
        return InstrumentFamily::NanoVnaF;
    case FirmwareKind::NanoVnaD:
        return InstrumentFamily::NanoVnaDH;
    case FirmwareKind::TinySa:
        return InstrumentFamily::TinySa;
    case FirmwareKind::V2Binary:
        return InstrumentFamily::V2;
    }
    return InstrumentFamily::Unknown;
}

// The app's model that expects what this family sends: its family, screen and layout.
std::optional<int> appModelOf(const StandInFamilyInfo& f) {
    for (int i = 0; i < modelCount(); ++i) {
        const ModelInfo& m = modelAt(i);
        if (m.family == appFamilyOf(f.firmware) && m.width() == f.frame.width &&
            m.height() == f.frame.height && m.frame.quadrants == f.frame.quadrants)
            return i;
    }
    return std::nullopt;
}
} // namespace

const std::vector<StandInFamilyInfo>& standInFamilies() {
    // NanoVNA-F sends its words low byte first; v2.2 also swaps red and blue and interleaves
    // four quadrants. Every other family sends big-endian rows.
    // The model index is looked up afterwards, so a new row in the app's table moves nothing here.
    static const std::vector<StandInFamilyInfo> table = [] {
        std::vector<StandInFamilyInfo> rows{
            {StandInFamily::NanoVnaF31,
             "F-v3.1",
             "NanoVNA-F v3.1",
             FirmwareKind::NanoVnaF,
             {800, 480, true, false, false},
             std::nullopt,
             "",
             ""},
            {StandInFamily::NanoVnaF22,
             "F-v2.2",
             "NanoVNA-F v2.2",
             FirmwareKind::NanoVnaF,
             {800, 480, true, true, true},
             std::nullopt,
             "",
             ""},
            {StandInFamily::NanoVnaH4,
             "H4",
             "NanoVNA-H 4",
             FirmwareKind::NanoVnaD,
             {480, 320, false, false, false},
             std::nullopt,
             "NanoVNA-H 4",
             "1.2.46"},
            {StandInFamily::NanoVnaH,
             "H",
             "NanoVNA-H 2.8\"",
             FirmwareKind::NanoVnaD,
             {320, 240, false, false, false},
             std::nullopt,
             "NanoVNA",
             "1.2.46"},
            {StandInFamily::TinySa,
             "tinySA",
             "tinySA",
             FirmwareKind::TinySa,
             {320, 240, false, false, false},
             std::nullopt,
             "tinySA v0.3ZS304",
             "tinySA_v1.4-240-gf5d5bed"},
            {StandInFamily::TinySaUltra,
             "tinySA-Ultra",
             "tinySA Ultra",
             FirmwareKind::TinySa,
             {480, 320, false, false, false},
             std::nullopt,
             "tinySA ULTRA+ ZS407",
             "tinySA4_v1.4-240-gf5d5bed"},
            {StandInFamily::NanoVnaV2,
             "V2",
             "NanoVNA V2",
             FirmwareKind::V2Binary,
             {320, 240, false, false, false},
             std::nullopt,
             "",
             ""},
            {StandInFamily::LiteVna,
             "LiteVNA",
             "LiteVNA",
             FirmwareKind::V2Binary,
             {480, 320, false, false, false},
             std::nullopt,
             "",
             ""},
        };
        for (StandInFamilyInfo& f : rows)
            f.model = appModelOf(f);
        return rows;
    }();
    return table;
}

const StandInFamilyInfo& standInFamilyInfo(StandInFamily family) {
    for (const auto& f : standInFamilies())
        if (f.family == family)
            return f;
    throw PanelError(QStringLiteral("Unknown stand-in family"));
}

std::optional<StandInFamily> findStandInFamily(const QString& name) {
    for (const auto& f : standInFamilies())
        if (name.compare(QLatin1String(f.cliName), Qt::CaseInsensitive) == 0)
            return f.family;
    bool isNumber = false;
    const int n = name.toInt(&isNumber);
    if (isNumber && n >= 0 && n < modelCount())
        return standInFamilyForModel(n);
    if (const auto m = findModelBySettingsName(name))
        return standInFamilyForModel(*m);
    return std::nullopt;
}

StandInFamily standInFamilyForModel(int model) {
    for (const auto& f : standInFamilies())
        if (f.model == model)
            return f.family;
    throw PanelError(QStringLiteral("No stand-in family for model %1").arg(model));
}

QStringList standInFamilyNames() {
    QStringList names;
    for (const auto& f : standInFamilies())
        names << QLatin1String(f.cliName);
    return names;
}
