// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QString>
#include <optional>
#include <vector>

// How a model lays out the frame it sends: RGB565 words, row by row unless `quadrants`.
struct FrameFormat {
    int width = 0;
    int height = 0;
    bool lowByteFirst = false;   // NanoVNA-F firmware sends RGB565 words low byte first
    bool redBlueSwapped = false; // NanoVNA-F v2.2 panel wiring
    bool quadrants = false;      // NanoVNA-F v2.2 frame buffer interleaves four quadrants

    qint64 pixelBytes() const { return 2 * qint64(width) * height; }
};

enum class InstrumentFamily {
    Unknown,
    NanoVnaF,
    NanoVnaDH, // NanoVNA-D and NanoVNA-X firmware on the NanoVNA-H boards
    TinySa,
    V2,
    Sysjoint, // SV4401A, SV6301A: told apart by name, not by screen
    JncRadio,
    TinyPfa, // tinySA firmware on other hardware: told by its USB product string
};

enum class WireProtocol {
    TextShell, // echoing "ch> " shell; "capture" sends the frame buffer
    V2Binary,  // register writes; the screen comes with a size header and no prompt
};

struct ModelInfo {
    const char* caption;      // item text of the "Hardware" group
    const char* settingsName; // value of "Type" in the settings file
    // For a V2Binary model the size is nominal: each reply names its own.
    FrameFormat frame;
    bool smallScreen; // offers the 800 x 480 upscale
    InstrumentFamily family;
    WireProtocol protocol;
    // The firmware family has "refresh" for a live screen (NanoVNA-D/H from 1.2.00 only).
    bool liveRefresh;
    // The text of "info" that names this model where family and screen do not; nullptr otherwise.
    const char* infoName = nullptr;

    int width() const { return frame.width; }
    int height() const { return frame.height; }
};

// The instruments in the order of the "Hardware" group; a model is its index here.
const std::vector<ModelInfo>& modelTable();
int modelCount();
// Throws PanelError outside the table.
const ModelInfo& modelAt(int model);
// A line about the model for the "Hardware" group: its screen.
QString modelNote(const ModelInfo& model);
// Exact, case-sensitive match of the settings name.
std::optional<int> findModelBySettingsName(const QString& name);
// The one model of this family with this screen (any screen when `screen` is empty); none when
// no model or more than one fits (the two NanoVNA-F layouts share one size).
std::optional<int> findModel(InstrumentFamily family, QSize screen = QSize());
