// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QWidget>

// What the About and Help windows share: a small title bar with only a close button.
constexpr Qt::WindowFlags kToolWindowFlags =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// "Comic Sans MS" in the given pixel size (-1 keeps the base size).
QFont comicFont(const QFont& base, int pixelSize = -1, bool bold = false);

// Moves a window so that its frame is centred over its owner's window, kept inside the screen;
// no owner, no move.
void centreOverOwner(QWidget* window);
