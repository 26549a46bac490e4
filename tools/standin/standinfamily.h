// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decode/models.h"

#include <QString>
#include <QStringList>
#include <optional>

// The instrument families the stand-in can play. The app's model table does not know every one
// of them yet, so the stand-in keeps its own list and maps to a model index only where one exists.
enum class StandInFamily {
    NanoVnaF31,
    NanoVnaF22,
    NanoVnaH4,
    NanoVnaH,
    TinySa,
    TinySaUltra,
    NanoVnaV2,
    LiteVna,
    NanoVnaXH4,
    NanoVnaXH,
    NanoVnaFV3,
    Sv4401a,
    Sv6301a,
    JncVna3g,
    TinyPfa,
};

// Whose firmware answers on the wire; it decides the shell's texts and what it can do.
enum class FirmwareKind {
    NanoVnaF, // a plain text shell (NanoVNA-F, SV, JNCRadio): "info" lines, raw capture only
    NanoVnaD, // NanoVNA-D / -H: Board and Version lines, "capture rle" from 1.2.38 on
    NanoVnaX, // NanoVNA-X: D's board line, its own 0.9.x numbers and shell
    TinySa,   // model line first, "tinySA_v..." version
    V2Binary, // NanoVNA V2 / LiteVNA: no shell, a binary register protocol
};

struct StandInFamilyInfo {
    StandInFamily family;
    const char* cliName; // what --family takes
    const char* caption;
    FirmwareKind firmware;
    FrameFormat frame;        // byte order and layout of a raw capture
    const char* appModel;     // the settings name of the app's model, nullptr where none
    // NanoVNA-D "Board:" text, the tinySA model line, or a plain shell's "info" lines (split at
    // '\n'); nullptr where the firmware's texts are not known and the stand-in refuses "info".
    const char* board;
    const char* defaultVersion;
    std::optional<int> model = std::nullopt; // index in the app's model table, where it has one
};

const StandInFamilyInfo& standInFamilyInfo(StandInFamily family);
const std::vector<StandInFamilyInfo>& standInFamilies();
// Accepts the --family name (case-insensitive), a model index or a model's settings name.
std::optional<StandInFamily> findStandInFamily(const QString& name);
StandInFamily standInFamilyForModel(int model);
QStringList standInFamilyNames();
