// SPDX-License-Identifier: GPL-3.0-or-later
#include "standinfamily.h"

#include "decode/types.h"

const std::vector<StandInFamilyInfo>& standInFamilies() {
    // NanoVNA-F sends its words low byte first, and so do the SV and JNCRadio shells; v2.2 also
    // swaps red and blue and interleaves four quadrants. Every other family sends big-endian rows.
    // The model index is looked up afterwards, so a new row in the app's table moves nothing here.
    constexpr auto F = FirmwareKind::NanoVnaF, D = FirmwareKind::NanoVnaD, X = FirmwareKind::NanoVnaX,
                   SA = FirmwareKind::TinySa, V2 = FirmwareKind::V2Binary;
    using Family = StandInFamily;
    static const std::vector<StandInFamilyInfo> table = [&] {
        std::vector<StandInFamilyInfo> rows{
            {Family::NanoVnaF31,
             "F-v3.1",
             "NanoVNA-F v3.1",
             F,
             {800, 480, true, false, false},
             "F v3.1",
             "NanoVNA-F V3\nDEEPELEC\nFirmware 2023-06-12",
             ""},
            {Family::NanoVnaF22,
             "F-v2.2",
             "NanoVNA-F v2.2",
             F,
             {800, 480, true, true, true},
             "F v2.2",
             "NanoVNA-F\nHW V2.2",
             ""},
            {Family::NanoVnaH4,
             "H4",
             "NanoVNA-H 4",
             D,
             {480, 320, false, false, false},
             "H 4",
             "NanoVNA-H 4",
             "1.2.46"},
            {Family::NanoVnaH,
             "H",
             "NanoVNA-H 2.8\"",
             D,
             {320, 240, false, false, false},
             "Tavro",
             "NanoVNA",
             "1.2.46"},
            {Family::TinySa,
             "tinySA",
             "tinySA",
             SA,
             {320, 240, false, false, false},
             "tinySA",
             "tinySA v0.3ZS304",
             "tinySA_v1.4-240-gf5d5bed"},
            {Family::TinySaUltra,
             "tinySA-Ultra",
             "tinySA Ultra",
             SA,
             {480, 320, false, false, false},
             "tinySA Ultra",
             "tinySA ULTRA+ ZS407",
             "tinySA4_v1.4-240-gf5d5bed"},
            {Family::NanoVnaV2, "V2", "NanoVNA V2", V2, {320, 240, false, false, false}, "V2", "", ""},
            // The app's V2 row is the 320 x 240 board; a LiteVNA's replies name its own size.
            {Family::LiteVna, "LiteVNA", "LiteVNA", V2, {480, 320, false, false, false}, nullptr, "", ""},
            {Family::NanoVnaXH4,
             "X-H4",
             "NanoVNA-X H4",
             X,
             {480, 320, false, false, false},
             "H 4",
             "NanoVNA-H 4",
             "0.9.102"},
            {Family::NanoVnaXH,
             "X-H",
             "NanoVNA-X H 2.8\"",
             X,
             {320, 240, false, false, false},
             "Tavro",
             "NanoVNA",
             "0.9.102"},
            // The exact "info" texts of these are not public: the stand-in says only the name
            // that identifies them.
            {Family::NanoVnaFV3,
             "F-V3",
             "NanoVNA-F V3",
             F,
             {800, 480, true, false, false},
             "F v3.1",
             "NanoVNA-F_V3",
             ""},
            {Family::Sv4401a,
             "SV4401A",
             "SV4401A",
             F,
             {1024, 600, true, false, false},
             "SV4401A",
             "SV4401A",
             ""},
            {Family::Sv6301a,
             "SV6301A",
             "SV6301A",
             F,
             {1024, 600, true, false, false},
             "SV6301A",
             "SV6301A",
             ""},
            {Family::JncVna3g,
             "JNCRadio-VNA-3G",
             "JNCRadio VNA 3G",
             F,
             {800, 480, true, false, false},
             "JNCRadio VNA 3G",
             "JNCRadio_VNA_3G",
             ""},
            // tinySA firmware on other hardware; what it answers to "info" and "version" is not public.
            {Family::TinyPfa,
             "tinyPFA",
             "tinyPFA",
             SA,
             {480, 320, false, false, false},
             "tinyPFA",
             nullptr,
             ""},
        };
        for (StandInFamilyInfo& f : rows)
            if (f.appModel)
                f.model = findModelBySettingsName(QLatin1String(f.appModel));
        return rows;
    }();
    return table;
}

const StandInFamilyInfo& standInFamilyInfo(StandInFamily family) {
    // A new enum value needs its own row in the table, or this loop falls through to the throw.
    for (const auto& f : standInFamilies())
        if (f.family == family)
            return f;
    throw PanelError(QStringLiteral("Unknown stand-in family"));
}

std::optional<StandInFamily> findStandInFamily(const QString& name) {
    // Case is ignored, so "h4" finds H4.
    for (const auto& f : standInFamilies())
        if (name.compare(QLatin1String(f.cliName), Qt::CaseInsensitive) == 0)
            return f.family;
    bool isNumber = false;
    const int n = name.toInt(&isNumber);
    // toInt() gives 0 for text that is no number, so without isNumber any unknown word would
    // become model 0. The upper limit is the app's model count, not this table's: with five
    // models, "6" is not taken as an index although V2 carries 6 here.
    if (isNumber && n >= 0 && n < modelCount())
        return standInFamilyForModel(n);
    if (const auto m = findModelBySettingsName(name))
        return standInFamilyForModel(*m);
    return std::nullopt;
}

StandInFamily standInFamilyForModel(int model) {
    // The first row of a model is the firmware it was made for (NanoVNA-D before NanoVNA-X).
    for (const auto& f : standInFamilies())
        if (f.model == model)
            return f.family;
    throw PanelError(QStringLiteral("No stand-in family for model %1").arg(model));
}

// Names come in table order and are exactly the short names findStandInFamily accepts.
QStringList standInFamilyNames() {
    QStringList names;
    for (const auto& f : standInFamilies())
        names << QLatin1String(f.cliName);
    return names;
}
