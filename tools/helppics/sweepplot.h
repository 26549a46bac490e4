// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

// One trace of a swept measurement: dB as a function of the sweep position 0..1.
struct Trace {
    QColor color;
    std::function<double(double)> dbAt;
};

struct Marker {
    double position; // 0..1 along the sweep
    QString label;
    QColor color;
};

// A rectangular dB-vs-frequency grid the way the instruments draw it.
struct SweepPlot {
    QRectF area;
    int columns = 10;
    int rows = 8;
    double topDb = 0.0;
    double dbPerRow = 10.0;

    double yOf(double db) const;
    QPointF pointAt(double position, double db) const;

    void drawGrid(QPainter& p, const QColor& line) const;
    void drawTrace(QPainter& p, const Trace& trace, double width) const;
    void drawMarker(QPainter& p, const Trace& trace, const Marker& marker, const QFont& font) const;
    // The small arrow at the left edge that shows where a trace's reference level is.
    void drawReference(QPainter& p, double db, const QColor& color) const;
};

// Shapes of common filter responses, in dB.
double LowPassS21(double f, double cutoff, double order);
double LowPassS11(double f, double cutoff);
double BandPassS21(double f, double centre, double halfWidth, double order);
double BandPassS11(double f, double centre, double halfWidth);
