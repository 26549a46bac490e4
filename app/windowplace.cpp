// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowplace.h"

#include "app/inifile.h"

#include <algorithm>

namespace {
// Stores a window's place in an ini section and brings a stored place back onto the screens
// present now. readWindowPlace() yields a place only when all four numbers are usable, and
// fitOnScreens() takes that optional rectangle or falls back to a default size. Rectangles are the
// window's inside, so the allowances for the frame are added or taken off wherever they meet a
// screen's edge.
const QString xKey = QStringLiteral("X");
const QString yKey = QStringLiteral("Y");
const QString widthKey = QStringLiteral("Width");
const QString heightKey = QStringLiteral("Height");
const QString maximizedKey = QStringLiteral("Maximized");

// Room for the frame the window system draws around the inside: a title bar above, borders.
constexpr int titleAllowance = 32;
constexpr int borderAllowance = 8;

// An empty result keeps a missing or malformed number apart from a real 0, which is a valid
// coordinate.
std::optional<int> readNumber(const IniFile& settings, const QString& section, const QString& key) {
    bool ok = false;
    const int value = settings.readString(section, key, QString()).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QRect withFrame(const QRect& inside) {
    return inside.adjusted(-borderAllowance, -titleAllowance, borderAllowance, borderAllowance);
}

// Size is settled before position, because the limits depend on the final width and height. On a
// 1920 x 1080 screen at 0,0 the room spans x 8 to 1911, so a window 800 wide at x 1800 moves to
// 1911 + 1 - 800 = 1112; the + 1 is there because QRect::right() is the last pixel inside.
QRect shrunkInto(QRect window, QSize minimum, const QRect& screen) {
    const QRect room = screen.adjusted(borderAllowance, titleAllowance, -borderAllowance, -borderAllowance);
    window.setSize(window.size().boundedTo(room.size()).expandedTo(minimum));
    // The top left corner wins where even the minimum does not fit: the title bar stays reachable.
    const int x = std::max(room.left(), std::min(window.left(), room.right() + 1 - window.width()));
    const int y = std::max(room.top(), std::min(window.top(), room.bottom() + 1 - window.height()));
    window.moveTopLeft(QPoint(x, y));
    return window;
}
} // namespace

std::optional<WindowPlace> readWindowPlace(const IniFile& settings, const QString& section) {
    const std::optional<int> x = readNumber(settings, section, xKey), y = readNumber(settings, section, yKey),
                             width = readNumber(settings, section, widthKey),
                             height = readNumber(settings, section, heightKey);
    // Negative x and y pass, since a screen may lie left of or above the origin.
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return WindowPlace{QRect(*x, *y, *width, *height), settings.readBool(section, maximizedKey, false)};
}

void writeWindowPlace(IniFile& settings, const QString& section, const WindowPlace& place) {
    settings.writeStrings(section,
                          {{xKey, QString::number(place.geometry.x())},
                           {yKey, QString::number(place.geometry.y())},
                           {widthKey, QString::number(place.geometry.width())},
                           {heightKey, QString::number(place.geometry.height())},
                           {maximizedKey, place.maximized ? QStringLiteral("1") : QStringLiteral("0")}});
}

QRect fitOnScreens(const std::optional<QRect>& stored, QSize defaultSize, QSize minimum,
                   const QList<QRect>& screens) {
    if (screens.isEmpty())
        return stored.value_or(QRect(QPoint(0, 0), defaultSize));
    if (stored) {
        const QRect framed = withFrame(*stored);
        const QRect* best = nullptr;
        qint64 bestArea = 0;
        for (const QRect& screen : screens) {
            // A place that fits with its frame is returned untouched. One at 0,0 on a screen
            // starting there does not, as its frame would begin at -8,-32, and it moves to 8,32.
            if (screen.contains(framed))
                return *stored;
            const QRect common = screen.intersected(framed);
            const qint64 area = qint64(common.width()) * common.height();
            // The largest overlap wins and the earlier screen wins a tie; without any overlap best
            // stays null and the default placement below applies.
            if (area > bestArea) {
                bestArea = area;
                best = &screen;
            }
        }
        if (best)
            return shrunkInto(*stored, minimum, *best);
    }
    const QRect& first = screens.first();
    QRect window(QPoint(0, 0), defaultSize);
    window.moveCenter(first.center());
    return shrunkInto(window, minimum, first);
}
