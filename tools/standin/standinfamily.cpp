/*
 * Keeps one constant table of instrument families and answers lookups by enum value, typed name or
 * model index, each a linear scan. Typed text is tried as a short name, then as a number, then as
 * a settings name; the last two yield a model index that standInFamilyForModel turns into a
 * family. Unknown text gives nullopt for the caller to report, while an enum value or index
 * without a row throws.
 */
#include "standinfamily.h"

#include "decode/types.h"

// The table is built on the first call and lives until the program ends, so references into it
// stay valid. In the frame entries, width and height come first and the first flag means low byte
// first; the other two are set for v2.2 alone.
const std::vector<StandInFamilyInfo>& standInFamilies() {
    // NanoVNA-F sends its words low byte first; v2.2 also swaps red and blue and interleaves
    // four quadrants. Every other family sends big-endian rows.
    static const std::vector<StandInFamilyInfo> table{
        {StandInFamily::NanoVnaF31,
         "F-v3.1",
         "NanoVNA-F v3.1",
         FirmwareKind::NanoVnaF,
         {800, 480, true, false, false},
         0,
         "",
         ""},
        {StandInFamily::NanoVnaF22,
         "F-v2.2",
         "NanoVNA-F v2.2",
         FirmwareKind::NanoVnaF,
         {800, 480, true, true, true},
         1,
         "",
         ""},
        {StandInFamily::NanoVnaH4,
         "H4",
         "NanoVNA-H 4",
         FirmwareKind::NanoVnaD,
         {480, 320, false, false, false},
         2,
         "NanoVNA-H 4",
         "v1.2.46"},
        {StandInFamily::NanoVnaH,
         "H",
         "NanoVNA-H 2.8\"",
         FirmwareKind::NanoVnaD,
         {320, 240, false, false, false},
         3,
         "NanoVNA-H",
         "v1.2.46"},
        {StandInFamily::TinySa,
         "tinySA",
         "tinySA",
         FirmwareKind::TinySa,
         {320, 240, false, false, false},
         4,
         "tinySA v0.3ZS304",
         "tinySA_v1.4-240-gf5d5bed"},
        {StandInFamily::TinySaUltra,
         "tinySA-Ultra",
         "tinySA Ultra",
         FirmwareKind::TinySa,
         {480, 320, false, false, false},
         5,
         "tinySA ULTRA+ ZS407",
         "tinySA4_v1.4-240-gf5d5bed"},
        {StandInFamily::NanoVnaV2,
         "V2",
         "NanoVNA V2",
         FirmwareKind::V2Binary,
         {320, 240, false, false, false},
         6,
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
    // model is optional, and an empty one equals no int, so LiteVNA is never found this way.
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
