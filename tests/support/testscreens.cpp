// SPDX-License-Identifier: GPL-3.0-or-later
#include "testscreens.h"

#include "decode/rgb565.h"
#include "instrumentscreen.h"

#include <QPainter>
#include <QRandomGenerator>
#include <cmath>

// Builds synthetic instrument pictures, partly pixel by pixel and partly with QPainter, with the
// random parts taken from seeded generators. Red and blue values are multiples of 8 and green
// values multiples of 4, so the colours drawn here fit RGB565. Small helpers lay down a
// background, lines or noise at 800 x 480, the pattern functions combine them, and
// fLayoutScreens() gathers the results with two flags that say which layouts a picture can prove.
// savedAs565() stands apart: it takes a finished picture and passes its pixels through RGB565.
QImage builtInTestScreen(int width, int height, quint32 seed) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 0));
    const int left = width / 16, top = height / 16;
    // The loops below run up to and including left + gw, which equals width - left, so width and
    // height must be at least 16 for the last line to stay inside the image.
    const int gw = width - 2 * left, gh = height - 2 * top;
    const QRgb grid = qRgb(128, 128, 128);
    for (int i = 0; i <= 10; ++i) {
        // Multiplying before dividing puts the last line exactly on the far edge. At 480 wide,
        // left is 30 and gw 420, so the lines stand 42 apart and end at x 450.
        const int x = left + gw * i / 10, y = top + gh * i / 10;
        for (int yy = top; yy <= top + gh; ++yy)
            img.setPixel(x, yy, grid);
        for (int xx = left; xx <= left + gw; ++xx)
            img.setPixel(xx, y, grid);
    }
    // One-pixel traces: the colours a byte-order or channel mix-up garbles first.
    const QRgb traces[] = {qRgb(248, 252, 0), qRgb(0, 252, 248), qRgb(248, 0, 248), qRgb(0, 252, 0)};
    for (int t = 0; t < 4; ++t) {
        for (int x = left; x <= left + gw; ++x) {
            // Trace t runs through (t + 1) / 2 periods across the grid: half a period for the
            // first, two for the last.
            const double phase = double(x - left) / gw * 6.283 * (t + 1) / 2.0;
            // The swing grows from 0.15 to 0.39 of the grid height, which is less than half, so
            // the traces stay between the top and bottom lines. Adding t to the phase starts them
            // at different heights.
            const int y = top + gh / 2 + int(std::lround(std::sin(phase + t) * gh * (0.15 + 0.08 * t)));
            img.setPixel(x, qBound(0, y, height - 1), traces[t]);
        }
    }
    // Labels in exact colours: drawn without antialiasing so no blended shades appear.
    {
        // The inner block ends the painter before the code below goes back to writing pixels
        // directly into the image.
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        QFont f = p.font();
        f.setPixelSize(qMax(8, height / 24));
        f.setStyleStrategy(QFont::NoAntialias);
        p.setFont(f);
        p.setPen(QColor(248, 252, 248));
        p.drawText(QRect(2, 0, width - 4, top), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("S11 LOGMAG 10dB/"));
        p.setPen(QColor(0, 252, 248));
        p.drawText(QRect(2, height - top, width - 4, top), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("START 50kHz  STOP 900MHz"));
    }
    // Noise block: every bit of every word matters somewhere in it.
    QRandomGenerator rng(seed);
    // At 800 x 480 the block is 100 x 60 and covers x 648 to 747 and y 388 to 447, two pixels
    // clear of the grid's right and bottom lines at 750 and 450.
    const int bw = qMax(4, width / 8), bh = qMax(4, height / 8);
    for (int y = height - top - bh - 2; y < height - top - 2; ++y)
        for (int x = width - left - bw - 2; x < width - left - 2; ++x) {
            // One number is drawn per pixel, row by row, so a seed gives the same block again. The
            // masks keep five, six and five bits from the three low bytes.
            const quint32 v = rng.generate();
            img.setPixel(x, y, qRgb(int(v & 0xF8), int((v >> 8) & 0xFC), int((v >> 16) & 0xF8)));
        }
    // Pure primaries in the corners: easy to eyeball orientation and channel order.
    img.setPixel(0, 0, qRgb(248, 0, 0));
    img.setPixel(width - 1, 0, qRgb(0, 252, 0));
    img.setPixel(0, height - 1, qRgb(0, 0, 248));
    img.setPixel(width - 1, height - 1, qRgb(248, 252, 248));
    return img;
}

namespace {

// Text-like 5 x 7 cells from each character's code: fonts need a QGuiApplication, and the bench
// and the fuzz targets have none.
void drawLabel(QImage& img, QPoint at, const char* text, QRgb colour) {
    for (int i = 0; text[i]; ++i) {
        // The multiplication spreads the character code over 32 bits, so a repeated letter gets
        // the same cell, as it would in a font.
        const quint32 bits = (quint32(uchar(text[i])) * 2654435761u) ^ 0x5A5A5A5Au;
        if (text[i] == ' ')
            continue;
        // A cell has 35 dots but the code has 32 bits, so the last three dots of the bottom row
        // reuse bits 0 to 2.
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                // Cells are 5 wide and 6 apart, which leaves a blank column between letters. Dots
                // outside the image are skipped, so a long label is cut off at the edge.
                const QPoint p = at + QPoint(6 * i + col, row);
                if ((bits >> ((row * 5 + col) % 32)) & 1 && img.rect().contains(p))
                    img.setPixel(p, colour);
            }
    }
}

} // namespace

// QPainter draws the geometry first and drawLabel() then writes the text straight into the pixels.
// Ten colours are used in total; a new one must be a plain RGB565 colour, and the count has to
// stay below 32.
QImage builtInPaletteScreen(int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 0));
    QPainter p(&img);
    // No antialiasing: every pixel keeps one of the palette's colours.
    p.setRenderHint(QPainter::Antialiasing, false);

    const int menuWidth = width / 6;
    // At 800 x 480 the grid starts at (50, 48) and is 587 x 384, so it ends at x 636, left of the
    // menu that begins at 667.
    const QRect grid(width / 16, height / 10, width - menuWidth - width / 10, height * 4 / 5);
    p.setPen(QColor(128, 128, 128));
    for (int i = 0; i <= 10; ++i) {
        p.drawLine(grid.left() + grid.width() * i / 10, grid.top(), grid.left() + grid.width() * i / 10,
                   grid.bottom());
        p.drawLine(grid.left(), grid.top() + grid.height() * i / 8, grid.right(),
                   grid.top() + grid.height() * i / 8);
    }
    const QColor traces[] = {QColor(248, 252, 0), QColor(0, 252, 248), QColor(0, 252, 0),
                             QColor(248, 0, 248)};
    for (int t = 0; t < 4; ++t) {
        p.setPen(traces[t]);
        QPoint last;
        for (int x = 0; x <= grid.width(); x += 2) {
            // Trace t makes t + 1 periods with a swing of 0.2 to 0.35 of the grid height around
            // its centre, so it does not leave the grid.
            const double s = std::sin(x * (t + 1) * 6.283 / grid.width() + t) * (0.2 + 0.05 * t);
            const QPoint point(grid.left() + x, grid.center().y() + int(s * grid.height()));
            // The first point has no predecessor, so it is only remembered; later points are
            // joined by chords two pixels wide.
            if (x > 0)
                p.drawLine(last, point);
            last = point;
        }
    }
    p.setPen(QColor(248, 0, 0));
    p.setBrush(QColor(248, 0, 0));
    p.drawPolygon(QPolygon({QPoint(grid.center().x() - 4, grid.top() + 20),
                            QPoint(grid.center().x() + 4, grid.top() + 20),
                            QPoint(grid.center().x(), grid.top() + 28)}));

    const int buttons = 8, buttonHeight = height / buttons;
    for (int i = 0; i < buttons; ++i) {
        // A one-pixel outline makes drawRect() cover one row and column more than the rectangle's
        // size. With 60-pixel slots a button fills rows 1 to 58 of its slot, leaving two rows free
        // before the next.
        const QRect button(width - menuWidth, i * buttonHeight + 1, menuWidth - 2, buttonHeight - 3);
        p.setPen(QColor(248, 252, 248));
        // Button 2 is the highlighted one. The caption loop below tests the same index to put
        // light text on blue and black text on grey, so the two must change together.
        p.setBrush(i == 2 ? QColor(0, 0, 248) : QColor(136, 136, 136));
        p.drawRect(button);
    }
    // The painter must be finished here because drawLabel() writes to the image without it.
    p.end();
    const char* captions[] = {"DISPLAY", "MARKER", "STIMULUS", "CAL", "RECALL", "CONFIG", "SAVE", "BACK"};
    for (int i = 0; i < buttons; ++i)
        drawLabel(img, QPoint(width - menuWidth + 4, i * buttonHeight + buttonHeight / 2 - 4), captions[i],
                  i == 2 ? qRgb(248, 252, 248) : qRgb(0, 0, 0));
    drawLabel(img, QPoint(4, 4), "CH0 LOGMAG 10dB/ -13.2dB", qRgb(248, 252, 0));
    drawLabel(img, QPoint(4, height - 10), "START 50kHz   STOP 900MHz", qRgb(0, 252, 248));
    return img;
}

namespace {

// The NanoVNA-F screen.
const int W = 800, H = 480;

QImage blank(QRgb c) {
    QImage i(W, H, QImage::Format_RGB32);
    i.fill(c);
    return i;
}

// Lines start at 0, so there is none on the far edges: with dx 80 the last vertical line is at
// 720.
void grid(QImage& img, int dx, int dy, QRgb c) {
    for (int x = 0; x < W; x += dx)
        for (int y = 0; y < H; ++y)
            img.setPixel(x, y, c);
    for (int y = 0; y < H; y += dy)
        for (int x = 0; x < W; ++x)
            img.setPixel(x, y, c);
}

// The bounds are inclusive, as QRect's right() and bottom() name the last pixel inside. Nothing is
// clipped, so the rectangle must lie within the image.
void noise(QImage& img, QRect r, quint32 seed) {
    QRandomGenerator rng(seed);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const quint32 v = rng.generate();
            img.setPixel(x, y, qRgb(int(v & 0xF8), int((v >> 8) & 0xFC), int((v >> 16) & 0xF8)));
        }
}

// A page of marker readouts: dense one-pixel strokes.
QImage textScreen() {
    QImage img = blank(qRgb(0, 0, 0));
    QPainter p(&img);
    QFont f = p.font();
    f.setPixelSize(14);
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    const QColor colours[] = {QColor(248, 252, 248), QColor(248, 252, 0), QColor(0, 252, 248)};
    for (int i = 0; i < 28; ++i) {
        p.setPen(colours[i % 3]);
        // The multipliers and remainders make neighbouring lines differ. For i = 3 the text reads
        // "4  MARKER 4  1.111 MHz  -21.3 dB  SWR 1.39  Z 50.9 +j33". The last baseline is 16 + 17
        // * 27 = 475, still on the screen.
        p.drawText(8, 16 + 17 * i,
                   QStringLiteral("%1  MARKER %2  1.%3 MHz  -%4.%5 dB  SWR 1.%6  Z 50.%7 +j%8")
                       .arg(i + 1)
                       .arg(i % 4 + 1)
                       .arg(i * 37 % 1000)
                       .arg(i * 7 % 60)
                       .arg(i % 10)
                       .arg(i * 13 % 100)
                       .arg(i * 3)
                       .arg(i * 11 % 97));
    }
    return img;
}

// Full-height one-pixel lines at random places over a grid: every column repeats down the
// screen, which once fooled a test that looked along rows only.
QImage thinLines(bool withNoise) {
    QImage img = blank(qRgb(0, 0, 0));
    grid(img, 80, 48, qRgb(64, 64, 64));
    QRandomGenerator rng(7);
    const QRgb colours[] = {qRgb(248, 252, 0), qRgb(0, 252, 248), qRgb(248, 0, 248), qRgb(0, 252, 0)};
    for (int i = 0; i < 60; ++i) {
        // Two picks may hit the same column, in which case the later colour wins; there can be
        // fewer than 60 lines.
        const int x = int(rng.bounded(W));
        for (int y = 0; y < H; ++y)
            img.setPixel(x, y, colours[i % 4]);
    }
    // The noise goes on last, over x 600 to 663 and y 360 to 407, and breaks the repetition down
    // those columns.
    if (withNoise)
        noise(img, QRect(600, 360, 64, 48), 3);
    return img;
}

QImage horizontalLines() {
    QImage img = blank(qRgb(0, 0, 0));
    grid(img, 80, 48, qRgb(64, 64, 64));
    QRandomGenerator rng(9);
    for (int i = 0; i < 40; ++i) {
        const int y = int(rng.bounded(H));
        for (int x = 0; x < W; ++x)
            img.setPixel(x, y, qRgb(248, 252, 0));
    }
    return img;
}

// Repeats every half screen both ways: read as v2.2 it is the same grid with every pixel
// doubled, so nothing tells the layouts apart.
QImage periodicGrid() {
    QImage img = blank(qRgb(0, 0, 0));
    // The spacings must divide half the screen: 400 / 50 = 8 and 240 / 40 = 6, so a shift by half
    // a screen lands on the same lines.
    grid(img, 50, 40, qRgb(128, 128, 128));
    return img;
}

QImage shapes() {
    QImage img = blank(qRgb(0, 0, 64));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    QRandomGenerator rng(11);
    for (int i = 0; i < 30; ++i) {
        p.setPen(QPen(QColor(248, 252, 248), 2));
        // The factors 8, 4 and 8 give at most 248, 252 and 248, keeping the random fills exact in
        // RGB565.
        p.setBrush(QColor(int(rng.bounded(32)) * 8, int(rng.bounded(64)) * 4, int(rng.bounded(32)) * 8));
        const QRect r(int(rng.bounded(W - 100)), int(rng.bounded(H - 80)), 20 + int(rng.bounded(120)),
                      20 + int(rng.bounded(90)));
        if (i % 2)
            p.drawEllipse(r);
        else
            p.drawRect(r);
    }
    return img;
}

// One background colour with marks in three of the four quarters: two panels at the right and a
// caption at the top left. That is little to tell the layouts apart by, yet the list below expects
// it to suffice.
QImage mostlyFlat() {
    QImage img = blank(qRgb(0, 0, 64));
    QPainter p(&img);
    p.fillRect(QRect(700, 0, 100, 60), QColor(136, 136, 136));
    p.fillRect(QRect(700, 420, 100, 60), QColor(248, 252, 248));
    p.setPen(QColor(248, 252, 0));
    QFont f = p.font();
    f.setPixelSize(14);
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    p.drawText(QRect(10, 10, 300, 20), Qt::AlignLeft, QStringLiteral("CH0 S11"));
    return img;
}

QImage pureNoise() {
    QImage img = blank(0);
    noise(img, img.rect(), 5);
    return img;
}

// Noise of two colours: runs repeat by chance as often everywhere.
QImage twoColourNoise() {
    QImage img = blank(0);
    QRandomGenerator rng(13);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            img.setPixel(x, y, rng.bounded(2) ? qRgb(248, 252, 248) : qRgb(0, 0, 0));
    return img;
}
} // namespace
// Texts are drawn with the system's font, so these need a QGuiApplication.
std::vector<NamedScreen> fLayoutScreens() {
    // The flags follow the order of NamedScreen: provesPlain, then provesQuadrants. The names keep
    // the table readable where two bare booleans would be easy to swap.
    const bool proves = true, provesNot = false;
    return {
        {QStringLiteral("plot with a noise block"), builtInTestScreen(W, H, 5), proves, proves},
        {QStringLiteral("instrument screen"), builtInPaletteScreen(W, H), proves, proves},
        // Dotted grid lines, as NanoVNA firmware draws them: the hardest kind of screen here.
        {QStringLiteral("the stand-in's screen, dotted grid"), InstrumentScreen(W, H, false, 1).image(),
         proves, proves},
        {QStringLiteral("text"), textScreen(), proves, proves},
        {QStringLiteral("thin vertical lines over a grid, small noisy block"), thinLines(true), proves,
         proves},
        {QStringLiteral("thin vertical lines over a grid"), thinLines(false), proves, proves},
        {QStringLiteral("thin horizontal lines over a grid"), horizontalLines(), proves, proves},
        {QStringLiteral("shapes and flat areas"), shapes(), proves, proves},
        {QStringLiteral("mostly flat"), mostlyFlat(), proves, proves},
        {QStringLiteral("grid repeating every half screen"), periodicGrid(), provesNot, proves},
        {QStringLiteral("noise"), pureNoise(), provesNot, provesNot},
        {QStringLiteral("black and white noise"), twoColourNoise(), provesNot, provesNot},
        {QStringLiteral("flat"), blank(qRgb(0, 0, 0)), provesNot, provesNot},
    };
}

QImage savedAs565(const QImage& screen) {
    QImage out = screen.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        // The cast relies on the conversion above, since Format_RGB32 holds one QRgb per pixel.
        // The non-const scanLine() detaches shared data, so the caller's picture is left as it
        // was.
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = rgb565ToRgb(rgbToRgb565(row[x]));
    }
    return out;
}
