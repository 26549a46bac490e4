// SPDX-License-Identifier: GPL-3.0-or-later
#include "sweepplot.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

// Maps sweep positions and dB levels to pixels, draws the parts of a plot, and supplies the filter
// curves. Traces, markers and the reference arrow all take their height from yOf, so they agree
// with each other. yOf clamps to the grid: with topDb 10 and 8 rows of 10 dB, 0 dB lies one row
// down and -90 dB rests on the bottom edge. The drawing methods put back the painter state they
// change. The filter functions are plain arithmetic on a sweep position.
double SweepPlot::yOf(double db) const {
    const double row = (topDb - db) / dbPerRow;
    const double clamped = std::clamp(row, 0.0, double(rows));
    return area.top() + clamped * area.height() / rows;
}

QPointF SweepPlot::pointAt(double position, double db) const {
    return {area.left() + position * area.width(), yOf(db)};
}

void SweepPlot::drawGrid(QPainter& p, const QColor& line) const {
    p.save();
    QPen dotted(line, 1, Qt::DotLine);
    p.setPen(dotted);
    for (int c = 1; c < columns; ++c) {
        // A line on a half coordinate fills one pixel column. With left 34 and width 400 the first
        // one is at 74.5.
        const double x = std::round(area.left() + c * area.width() / columns) + 0.5;
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    for (int r = 1; r < rows; ++r) {
        const double y = std::round(area.top() + r * area.height() / rows) + 0.5;
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    p.setPen(QPen(line, 1));
    p.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

void SweepPlot::drawTrace(QPainter& p, const Trace& trace, double width) const {
    // One step per pixel of width is as fine as the picture can show. The last step gives t = 1
    // exactly, so the trace ends at the right edge.
    const int steps = int(area.width());
    QPainterPath path(pointAt(0.0, trace.dbAt(0.0)));
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps;
        path.lineTo(pointAt(t, trace.dbAt(t)));
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(trace.color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

void SweepPlot::drawMarker(QPainter& p, const Trace& trace, const Marker& marker, const QFont& font) const {
    const QPointF tip = pointAt(marker.position, trace.dbAt(marker.position));
    // The height never falls below 9 pixels, to leave room for the label; an area 280 high gives
    // about 12.7.
    const double h = std::max(9.0, area.height() / 22.0);
    const double w = h * 0.75;
    QPainterPath triangle;
    triangle.moveTo(tip);
    triangle.lineTo(tip.x() - w, tip.y() - h);
    triangle.lineTo(tip.x() + w, tip.y() - h);
    triangle.closeSubpath();

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(marker.color, 1));
    // The black fill hides the trace behind the label.
    p.setBrush(QColor(0, 0, 0));
    p.drawPath(triangle);
    p.setFont(font);
    p.setPen(marker.color);
    p.drawText(QRectF(tip.x() - w, tip.y() - h - 1, 2 * w, h), Qt::AlignCenter, marker.label);
    p.restore();
}

void SweepPlot::drawReference(QPainter& p, double db, const QColor& color) const {
    const double y = yOf(db);
    QPainterPath arrow;
    // The arrow lies 1 to 7 pixels left of the area, so the caller must leave that margin free.
    arrow.moveTo(area.left() - 1, y);
    arrow.lineTo(area.left() - 7, y - 4);
    arrow.lineTo(area.left() - 7, y + 4);
    arrow.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(arrow);
    p.restore();
}

double LowPassS21(double f, double cutoff, double order) {
    // Butterworth-like roll-off plus a little passband ripple, as a real board shows.
    const double ratio = f / cutoff;
    // At the cutoff the ratio is 1 and the loss is 3.01 dB for any order.
    const double rolloff = -10.0 * std::log10(1.0 + std::pow(ratio, 2.0 * order));
    // Ranges from -0.75 to -0.05 dB, so the ripple never lifts the passband above 0.
    const double ripple = ratio < 1.0 ? 0.35 * std::sin(ratio * 11.0) - 0.4 : 0.0;
    return std::max(rolloff + ripple, -78.0 + 2.0 * std::sin(f * 97.0));
}

double LowPassS11(double f, double cutoff) {
    // A near-lossless filter reflects what it does not pass; the floor and its ripple are the match.
    const double ratio = f / cutoff;
    const double stop = std::pow(ratio, 14.0) / (1.0 + std::pow(ratio, 14.0));
    // Stays between 0.0005 and 0.0055, which keeps the logarithm away from zero. At f = 0 it is
    // 0.003, giving about -25.5 dB.
    const double match = 0.0025 * (1.2 + std::sin(ratio * 19.0));
    return 10.0 * std::log10(std::min(1.0, stop + match)) - 0.3;
}

double BandPassS21(double f, double centre, double halfWidth, double order) {
    const double x = (f - centre) / halfWidth;
    // x is negative below the centre, and pow would give NaN there for a fractional exponent,
    // hence abs.
    const double loss = -10.0 * std::log10(1.0 + std::pow(std::abs(x), 2.0 * order));
    return std::max(loss - 1.8, -72.0 + 1.5 * std::sin(f * 53.0));
}

double BandPassS11(double f, double centre, double halfWidth) {
    const double x = (f - centre) / halfWidth;
    // At the centre this is -26, so the result is -26.5 dB; far from it the dip fades to 0.
    const double dip = -26.0 * std::exp(-x * x * 1.6) * (0.8 + 0.2 * std::cos(x * 6.0));
    return std::min(-0.3, dip - 0.5);
}
