// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <optional>

class IniFile;

// Where the main window was, as the settings file keeps it under [Window].
struct WindowPlace {
    QRect geometry; // the window's inside, frame excluded, in desktop coordinates
    bool maximized = false;

    bool operator==(const WindowPlace& other) const {
        return geometry == other.geometry && maximized == other.maximized;
    }
};

// X=, Y=, Width=, Height=, Maximized= in this section ("Window" for the first window); nothing
// when a number is missing or not one.
std::optional<WindowPlace> readWindowPlace(const IniFile& settings, const QString& section);
// Throws PanelError when the file cannot be written.
void writeWindowPlace(IniFile& settings, const QString& section, const WindowPlace& place);

// Where the window opens. A stored place that lies within one of the screens (their free
// areas) is taken as it is; one that does not fit is shrunk to the screen it mostly lies on
// (never below `minimum`) and moved onto it, so that its title bar can be reached. On no screen
// at all, or with nothing stored: `defaultSize`, shrunk to fit, in the middle of the first
// screen.
QRect fitOnScreens(const std::optional<QRect>& stored, QSize defaultSize, QSize minimum,
                   const QList<QRect>& screens);
