// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>

// The display the stand-in shows: drawn as the firmware draws it, from a palette of 32 RGB565
// colours, so a capture compresses as on the real thing. While the live screen runs, a sweep
// cursor walks across the plot and every change is reported as regions to push.
class InstrumentScreen {
public:
    static constexpr int cellSize = 32; // the firmware redraws the plot in cells of this size

    // The built-in screen: grid, traces, menu buttons, text. `spectrum` draws a tinySA's labels.
    InstrumentScreen(int width, int height, bool spectrum, quint32 seed = 1);
    // A picture of the user's, scaled by the caller; more than 32 colours are mapped to the
    // nearest of its 32 most frequent.
    explicit InstrumentScreen(const QImage& picture);

    const QImage& image() const { return m_image; }
    const QVector<quint16>& palette() const { return m_palette; }
    QRect plotArea() const { return m_plot; }

    // Paints text onto the plot as old firmware does with a capture argument; returns the area.
    QRect drawArgumentText(const QString& text);
    // A visible mark where the touch screen was pressed; returns the area changed.
    QRect markTouch(int x, int y);
    // Moves the sweep cursor one step; returns the areas changed.
    QVector<QRect> stepSweep();
    // Changes the colour of the status box; returns it, the colour in `colour`.
    QRect toggleStatus(quint16* colour);
    // The cells (cellSize squares on a grid from the plot's corner, clipped to the screen) that
    // cover `area`, in row order.
    QVector<QRect> cellsCovering(const QRect& area) const;

private:
    void drawBuiltIn(bool spectrum, quint32 seed);
    QRgb colour(int paletteIndex) const;
    void paintCursorColumn(int x, bool on);

    QImage m_base;  // everything but the sweep cursor
    QImage m_image; // what the display shows
    QVector<quint16> m_palette;
    QRect m_plot;
    QRect m_status;
    int m_cursorX = -1;
    bool m_statusOn = false;
};
