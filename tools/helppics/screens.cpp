// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens.h"

#include "sweepplot.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// Paints two instrument pictures: a bare screen, and a second screen set into a drawn case. Each
// screen builds its traces as functions of the sweep position, and a SweepPlot turns them into
// pixels. The same traces feed the headers, markers and readouts, so the printed levels agree with
// the curves. The frequency captions are fixed text and must be kept in step with the ranges given
// to DrawReadout. Everything is layered by call order, from background to text and highlights.
const QColor kYellow(255, 230, 0);
const QColor kCyan(0, 230, 230);
const QColor kGrid(128, 128, 128);
const QColor kMenuFace(200, 204, 212);
const QColor kMenuText(10, 10, 10);

// Text is placed at fixed pixel positions, so its size is given in pixels. If the named family is
// not installed, the style hint asks for another monospace font, whose widths may differ.
QFont ScreenFont(int pixelSize, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleHint(QFont::Monospace);
    return font;
}

// The point is the left end of the baseline, not the top of the text, so y = 13 puts the letters
// above row 13. The painter keeps this font and colour afterwards.
void DrawText(QPainter& p, double x, double y, const QString& text, const QColor& color, const QFont& font) {
    p.setFont(font);
    p.setPen(color);
    p.drawText(QPointF(x, y), text);
}

// The calibration status column at the left edge of every NanoVNA screen.
void DrawCalColumn(QPainter& p, double x, double y, double step, const QFont& font) {
    const QStringList items{QStringLiteral("C0"), QStringLiteral("D"), QStringLiteral("R"),
                            QStringLiteral("S"),  QStringLiteral("T"), QStringLiteral("X")};
    // With y = 50 and a step of 14 the last of the six entries has its baseline at 50 + 5 * 14 =
    // 120.
    for (int i = 0; i < items.size(); ++i)
        DrawText(p, x, y + i * step, items[i], QColor(255, 255, 255), font);
}

// The level is a fraction from 0 to 1 and is not clamped, so a larger value would paint beyond the
// outline.
void DrawBattery(QPainter& p, const QRectF& box, double level) {
    p.save();
    p.setPen(QPen(QColor(255, 255, 255), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    p.fillRect(QRectF(box.center().x() - 2, box.top() - 2, 4, 2), QColor(255, 255, 255));
    const QRectF inner = box.adjusted(2, 2, -1.5, -1.5);
    // A box 16 high leaves 12.5 inside, so a level of 0.7 fills 8.75. The fill is measured up from
    // the bottom.
    const double filled = inner.height() * level;
    p.fillRect(QRectF(inner.left(), inner.bottom() - filled, inner.width(), filled), QColor(60, 220, 60));
    p.restore();
}

// Two lines of marker readout, taken from the trace itself so that they agree with the picture.
void DrawReadout(QPainter& p, double x, double y, const Marker& marker, const Trace& trace, double startMHz,
                 double stopMHz, const QFont& font) {
    // Position 299 / 999 in a sweep from 1 to 1000 MHz gives 1 + 299 = 300.000MHz.
    const double mhz = startMHz + marker.position * (stopMHz - startMHz);
    DrawText(p, x, y, QStringLiteral("%1: %2MHz").arg(marker.label).arg(mhz, 0, 'f', 3), marker.color, font);
    // The three leading spaces take the place of a one-character label, its colon and the blank,
    // so both lines align in a monospace font.
    DrawText(p, x, y + 14, QStringLiteral("   %1dB").arg(trace.dbAt(marker.position), 0, 'f', 2),
             marker.color, font);
}

// The 10dB/ is fixed text that matches the default dbPerRow of SweepPlot; a plot with another
// scale needs it changed too.
QString Header(const QString& channel, const Trace& trace, double position) {
    return QStringLiteral("%1 LOGMAG 10dB/ %2dB").arg(channel).arg(trace.dbAt(position), 0, 'f', 2);
}

// Splits the column evenly among the items and paints the one at index active in white. An index
// outside the list, such as -1, highlights none.
void DrawSideMenu(QPainter& p, const QRectF& column, const QStringList& items, int active) {
    const double gap = 5;
    // Seven items in a column 324 high leave 324 - 6 * 5 = 294 for the buttons, so each is 42 high
    // and they start 47 apart.
    const double h = (column.height() - gap * (items.size() - 1)) / items.size();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < items.size(); ++i) {
        const QRectF button(column.left(), column.top() + i * (h + gap), column.width(), h);
        QLinearGradient face(button.topLeft(), button.bottomLeft());
        const QColor base = i == active ? QColor(255, 255, 255) : kMenuFace;
        face.setColorAt(0, base.lighter(108));
        face.setColorAt(1, base.darker(112));
        p.setPen(QPen(QColor(90, 94, 100), 1));
        p.setBrush(face);
        // The half-pixel inset puts the outline on pixel centres, which keeps it sharp under
        // antialiasing.
        p.drawRoundedRect(button.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        p.setFont(ScreenFont(11, true));
        p.setPen(kMenuText);
        p.drawText(button, Qt::AlignCenter, items[i]);
    }
    p.restore();
}

} // namespace

QImage DrawNanoVnaFScreen() {
    QImage image(560, 336, QImage::Format_RGB888);
    image.fill(QColor(0, 0, 0));
    QPainter p(&image);
    // Only text is smoothed here. The grid stays crisp, and the plot methods that need
    // antialiasing turn it on for themselves.
    p.setRenderHint(QPainter::TextAntialiasing);

    // A 7th-order low-pass with its corner near 480 MHz, swept 1 MHz to 1 GHz.
    const Trace s11{kYellow, [](double t) { return LowPassS11(t, 0.48); }};
    // The cutoff is a fraction of the sweep, not a frequency: 0.48 lies at 1 + 0.48 * 999, or
    // about 480.5 MHz.
    const Trace s21{kCyan, [](double t) { return LowPassS21(t, 0.48, 7.0); }};
    const Marker m1{299.0 / 999.0, QStringLiteral("1"), kYellow};
    // This is 600 MHz, well above the cutoff, where the S21 curve has fallen to about -13.7 dB.
    const Marker m2{599.0 / 999.0, QStringLiteral("2"), kCyan};

    const QFont small = ScreenFont(11);
    DrawText(p, 34, 13, Header(QStringLiteral("CH0"), s11, m1.position), kYellow, small);
    DrawText(p, 236, 13, Header(QStringLiteral("CH1"), s21, m2.position), kCyan, small);
    DrawBattery(p, QRectF(6, 6, 9, 16), 0.7);
    DrawCalColumn(p, 3, 50, 14, small);

    SweepPlot plot;
    plot.area = QRectF(34, 22, 400, 280);
    // The scale runs from 10 dB at the top to -70 dB at the bottom. Each of the 8 rows is 280 / 8
    // = 35 pixels high, so 0 dB lies at y = 22 + 35 = 57.
    plot.topDb = 10.0;
    plot.drawGrid(p, kGrid);
    // Labels only the inner lines, from 0 down to -60 dB, with each baseline 2 pixels above its
    // line.
    for (int r = 1; r < plot.rows; ++r) {
        const double db = plot.topDb - r * plot.dbPerRow;
        DrawText(p, plot.area.left() + 3, plot.yOf(db) - 2, QString::number(db, 'f', 0),
                 QColor(150, 150, 150), ScreenFont(9));
    }

    plot.drawReference(p, 0.0, kCyan);
    plot.drawTrace(p, s21, 1.6);
    // Drawn after S21, so this trace lies on top where the two cross.
    plot.drawTrace(p, s11, 1.6);
    const QFont markerFont = ScreenFont(9, true);
    plot.drawMarker(p, s11, m1, markerFont);
    plot.drawMarker(p, s21, m2, markerFont);
    DrawReadout(p, 300, 40, m1, s11, 1.0, 1000.0, small);
    DrawReadout(p, 300, 72, m2, s21, 1.0, 1000.0, small);

    // The three captions are not computed. The first two must agree with the 1.0 and 1000.0 passed
    // to DrawReadout above.
    DrawText(p, 34, 320, QStringLiteral("START 1.000MHz"), QColor(255, 255, 255), small);
    DrawText(p, 318, 320, QStringLiteral("STOP 1.000GHz"), QColor(255, 255, 255), small);
    DrawText(p, 188, 334, QStringLiteral("101 points"), QColor(170, 170, 170), ScreenFont(9));

    DrawSideMenu(p, QRectF(446, 6, 108, 324),
                 {QStringLiteral("DISPLAY"), QStringLiteral("MARKER"), QStringLiteral("STIMULUS"),
                  QStringLiteral("CAL"), QStringLiteral("RECALL"), QStringLiteral("CONFIG"),
                  QStringLiteral("BACK")},
                 1);
    return image;
}

namespace {

// The H 4's own screen at its native 480 x 320, before it is framed in the case.
QImage DrawH4Screen() {
    QImage image(480, 320, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 0));
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);

    // A 2 m band-pass filter, centre 145 MHz, span 40 MHz.
    const Trace s11{kYellow, [](double t) { return BandPassS11(t, 0.5, 0.12); }};
    // A half width of 0.12 in a span of 40 MHz is 4.8 MHz, so the passband runs from about 140.2
    // to 149.8 MHz.
    const Trace s21{kCyan, [](double t) { return BandPassS21(t, 0.5, 0.12, 4.0); }};
    const Marker m1{0.5, QStringLiteral("1"), kCyan};
    // Position 0.6875 is 125 + 27.5 = 152.5 MHz, on the upper slope at about -17.4 dB. The first
    // marker sits at the centre and reads -1.80 dB.
    const Marker m2{0.6875, QStringLiteral("2"), kCyan};

    const QFont small = ScreenFont(11);
    DrawText(p, 30, 12, Header(QStringLiteral("CH0"), s11, m1.position), kYellow, small);
    // Both headers read at the first marker here, unlike the other screen, where each trace has
    // its own.
    DrawText(p, 250, 12, Header(QStringLiteral("CH1"), s21, m1.position), kCyan, small);
    DrawBattery(p, QRectF(5, 4, 9, 15), 0.9);
    DrawCalColumn(p, 3, 50, 14, small);

    SweepPlot plot;
    // topDb keeps its default of 0, so the 0 dB reference arrow sits level with the upper edge of
    // the grid.
    plot.area = QRectF(30, 18, 440, 272);
    plot.drawGrid(p, kGrid);
    plot.drawReference(p, 0.0, kCyan);
    plot.drawTrace(p, s11, 1.6);
    plot.drawTrace(p, s21, 1.6);

    const QFont markerFont = ScreenFont(9, true);
    plot.drawMarker(p, s21, m1, markerFont);
    plot.drawMarker(p, s21, m2, markerFont);
    DrawReadout(p, 170, 236, m1, s21, 125.0, 165.0, small);
    DrawReadout(p, 170, 266, m2, s21, 125.0, 165.0, small);

    DrawText(p, 30, 306, QStringLiteral("CENTER 145.000MHz"), QColor(255, 255, 255), small);
    DrawText(p, 300, 306, QStringLiteral("SPAN 40.000MHz"), QColor(255, 255, 255), small);
    return image;
}

// An SMA jack sticking out of the left side of the case, with its name printed beside it.
void DrawSmaConnector(QPainter& p, const QPointF& centre, const QString& name) {
    // The point given is where the jack meets the edge of the case. With x = 22 the flange covers
    // 20 to 40, the thread 10 to 21, and the name starts at 44, clear of the bezel at 94.
    QLinearGradient gold(0, centre.y() - 11, 0, centre.y() + 11);
    gold.setColorAt(0, QColor(150, 112, 30));
    gold.setColorAt(0.45, QColor(250, 215, 120));
    gold.setColorAt(1, QColor(130, 95, 25));
    p.setPen(QPen(QColor(90, 65, 15), 1));
    p.setBrush(gold);
    p.drawRect(QRectF(centre.x() - 2, centre.y() - 11, 20, 22));
    p.drawRect(QRectF(centre.x() - 12, centre.y() - 8, 11, 16));
    p.setBrush(QColor(40, 30, 10));
    p.drawEllipse(QRectF(centre.x() - 13, centre.y() - 3, 4, 6));
    p.setPen(QColor(220, 222, 226));
    p.setFont(ScreenFont(11, true));
    p.drawText(QRectF(centre.x() + 22, centre.y() - 8, 40, 16), Qt::AlignVCenter | Qt::AlignLeft, name);
}

} // namespace

QImage DrawNanoVnaH4Photo() {
    QImage image(650, 380, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    // A desk under a lamp, so the picture reads as a photograph of the instrument.
    QRadialGradient desk(QPointF(300, 120), 520);
    desk.setColorAt(0, QColor(196, 188, 172));
    desk.setColorAt(1, QColor(118, 110, 98));
    // The image has not been filled, so this opaque background must come first and cover all of
    // it.
    p.fillRect(image.rect(), desk);

    const QRectF body(22, 22, 606, 346);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    // The shadow is drawn before the case, so only the part shifted right and down remains
    // visible.
    p.drawRoundedRect(body.translated(6, 8), 24, 24);
    QLinearGradient shell(body.topLeft(), body.bottomLeft());
    shell.setColorAt(0, QColor(70, 75, 84));
    shell.setColorAt(0.08, QColor(46, 50, 57));
    shell.setColorAt(1, QColor(24, 26, 30));
    p.setPen(QPen(QColor(95, 100, 110), 2));
    p.setBrush(shell);
    p.drawRoundedRect(body, 24, 24);

    DrawSmaConnector(p, QPointF(22, 120), QStringLiteral("CH0"));
    DrawSmaConnector(p, QPointF(22, 250), QStringLiteral("CH1"));

    const QRectF bezel(94, 40, 446, 304);
    p.setPen(QPen(QColor(8, 8, 10), 1));
    p.setBrush(QColor(12, 12, 14));
    p.drawRoundedRect(bezel, 6, 6);
    // The glass is 423 x 281, so the 480 x 320 screen shrinks to about 0.88 in both directions and
    // keeps its shape. That resizing is what the smooth transform hint above is for.
    const QRectF glass = bezel.adjusted(11, 11, -12, -12);
    p.drawImage(glass, DrawH4Screen());

    // Light from the lamp catching the glass.
    QLinearGradient glare(glass.topLeft(), QPointF(glass.left() + 180, glass.bottom()));
    glare.setColorAt(0, QColor(255, 255, 255, 46));
    glare.setColorAt(0.5, QColor(255, 255, 255, 10));
    // Alpha drops from 10 to 0 within a hundredth of the gradient, which gives the reflection a
    // hard slanting edge.
    glare.setColorAt(0.51, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glare);
    p.drawRect(glass);

    // The jog switch and the power slider on the right of the case.
    const QPointF jog(586, 150);
    // The centre of the gradient is moved up and left so that the knob looks lit from that side.
    QRadialGradient knob(jog - QPointF(5, 6), 24);
    knob.setColorAt(0, QColor(150, 155, 165));
    knob.setColorAt(1, QColor(40, 43, 48));
    p.setPen(QPen(QColor(15, 15, 18), 2));
    p.setBrush(knob);
    p.drawEllipse(jog, 18, 18);
    p.setBrush(QColor(30, 32, 36));
    p.drawRoundedRect(QRectF(574, 236, 24, 48), 5, 5);
    p.setBrush(QColor(200, 60, 50));
    p.drawRoundedRect(QRectF(578, 240, 16, 20), 3, 3);
    p.setPen(QColor(200, 204, 210));
    p.setFont(ScreenFont(9, true));
    p.drawText(QRectF(556, 290, 60, 12), Qt::AlignCenter, QStringLiteral("POWER"));

    p.setFont(ScreenFont(12, true));
    // Still uses the light pen set for the POWER caption; only the font has changed.
    p.drawText(QRectF(94, 347, 446, 16), Qt::AlignCenter, QStringLiteral("NanoVNA-H 4"));
    p.end();
    return image;
}
