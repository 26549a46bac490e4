#pragma once

#include <QRgb>
#include <QtGlobal>
#include <stdexcept>
#include <string>
#include <vector>

// 0x00BBGGRR: red in the low byte. Pen, brush, font and decoded pixel colours all use it.
using Color = quint32;
using TByteArr = std::vector<quint8>;
using ColorArr = std::vector<Color>;

constexpr Color RgbColor(int r, int g, int b) {
    return Color(r & 0xFF) | (Color(g & 0xFF) << 8) | (Color(b & 0xFF) << 16);
}
constexpr int ColorRed(Color c) {
    return int(c & 0xFF);
}
constexpr int ColorGreen(Color c) {
    return int((c >> 8) & 0xFF);
}
constexpr int ColorBlue(Color c) {
    return int((c >> 16) & 0xFF);
}

constexpr QRgb ColorToRgb(Color c) {
    return 0xFF000000u | (QRgb(ColorRed(c)) << 16) | (QRgb(ColorGreen(c)) << 8) | QRgb(ColorBlue(c));
}
constexpr Color RgbToColor(QRgb q) {
    return RgbColor(int((q >> 16) & 0xFF), int((q >> 8) & 0xFF), int(q & 0xFF));
}

constexpr Color clBlack = RgbColor(0, 0, 0);
constexpr Color clWhite = RgbColor(255, 255, 255);
constexpr Color clRed = RgbColor(255, 0, 0);
constexpr Color clYellow = RgbColor(255, 255, 0);

// Raised where a handler has to stop and tell the user; the window's event guard shows the text.
class PanelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit PanelError(const class QString& text);
};
