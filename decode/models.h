#pragma once

#include "decode/types.h"

#include <QString>
#include <array>
#include <optional>

using DeviceModel = int;

struct ModelInfo {
    DeviceModel model;
    const char* caption;      // item text of the "Hardware" radio group
    const char* settingsName; // value of "Type" in the settings file
    qint32 width;
    qint32 height;
    bool secondByteHigh;   // NanoVNA-F firmware sends RGB565 words low byte first
    bool redBlueExchanged; // NanoVNA-F v2.2 panel wiring
    bool quadrants;        // NanoVNA-F v2.2 frame buffer interleaves four quadrants
    bool drawOnView;       // placed pixels also go straight onto the view
    bool resizeShown;      // small screens offer the 800 x 480 upscale
};

constexpr int ModelCount = 5;
const std::array<ModelInfo, ModelCount>& ModelTable();
const ModelInfo& ModelAt(DeviceModel model); // throws PanelError outside 0..4

// Exact, case-sensitive match of the settings name.
std::optional<DeviceModel> FindModelBySettingsName(const QString& name);

struct Geometry {
    QString ModelName;
    qint32 ScreenWidth = 0;
    qint32 ScreenHeight = 0;
    qint32 PixelCount = 0;
    qint32 DumpSize = 0;
};

// Resizing keeps the entries that fit and zeroes the new ones.
void ApplyModelGeometry(DeviceModel model, Geometry& geometry, TByteArr& DumpBytes, ColorArr& PixelColors);
