// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>
#include <vector>

// Synthetic instrument screens for the tests and the benchmark. Every colour is exact in
// RGB565, so a screen survives encoding and decoding unchanged.

// A sweep grid, one-pixel traces in several colours, labels and a block of noise.
QImage builtInTestScreen(int width, int height, quint32 seed = 1);

// As the firmware draws it, from fewer than 32 colours: a grid, traces, a marker, menu buttons
// on the right and text. Big flat areas and thin lines make it compress as a real screen does.
// Needs no QGuiApplication (the bench and the fuzz targets have none).
QImage builtInPaletteScreen(int width, int height);

struct NamedScreen {
    QString name;
    QImage image;
    // Whether its frame in each layout proves that layout; a screen that repeats every half
    // screen proves v2.2 when sent so, but not v3.1.
    bool provesPlain = true;
    bool provesQuadrants = true;
};

// 800 x 480 screens of every kind the NanoVNA-F layouts must be told apart on, and of the kinds
// that cannot tell them apart (flat, noise, a grid that repeats every half screen).
std::vector<NamedScreen> fLayoutScreens();

// The screen as the firmware saves it on its card: every pixel through RGB565 and back, with
// zero low bits.
QImage savedAs565(const QImage& screen);
