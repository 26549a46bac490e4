/*
 * Draws a synthetic instrument screen with few colours, suited to the palette-based compressed
 * format. A painter lays down the grid, traces, marker and menu, then is closed so the labels can
 * be set pixel by pixel on top. Ten distinct colours are used, all different in RGB565, which
 * leaves room within the 32 entries of compressedPaletteEntries.
 */
#include "decode/palettescreen.h"

#include <QPainter>
#include <cmath>

namespace {

// Text-like 5 x 7 cells from each character's code: fonts need a QGuiApplication, and the bench
// and the fuzz targets have none.
void drawLabel(QImage& img, QPoint at, const char* text, QRgb colour) {
    for (int i = 0; text[i]; ++i) {
        // Multiplying by a large odd constant scatters the character code over 32 bits, so equal
        // characters always give equal patterns.
        const quint32 bits = (quint32(uchar(text[i])) * 2654435761u) ^ 0x5A5A5A5Au;
        if (text[i] == ' ')
            continue;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                // Six columns per character leave one blank between the five-wide cells.
                const QPoint p = at + QPoint(6 * i + col, row);
                // There are 35 cells but 32 bits, so the last three reuse bits 0 to 2. Pixels
                // outside the picture are skipped, which lets long labels run off a narrow screen.
                if ((bits >> ((row * 5 + col) % 32)) & 1 && img.rect().contains(p))
                    img.setPixel(p, colour);
            }
    }
}

} // namespace

QImage builtInPaletteScreen(int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 0));
    QPainter p(&img);
    // No antialiasing: every pixel keeps one of the palette's colours.
    p.setRenderHint(QPainter::Antialiasing, false);

    const int menuWidth = width / 6;
    // At 480 x 320 the menu is 80 wide and the grid starts at (30, 32), measuring 352 x 256.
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
            // Trace t makes t + 1 cycles with a height of 0.2 to 0.35 of the grid around its
            // centre, so it stays within the grid.
            const double s = std::sin(x * (t + 1) * 6.283 / grid.width() + t) * (0.2 + 0.05 * t);
            const QPoint point(grid.left() + x, grid.center().y() + int(s * grid.height()));
            // The first point only starts the curve; later ones are joined to their predecessor,
            // leaving no gaps despite the step of two.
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
        const QRect button(width - menuWidth, i * buttonHeight + 1, menuWidth - 2, buttonHeight - 3);
        p.setPen(QColor(248, 252, 248));
        p.setBrush(i == 2 ? QColor(0, 0, 248) : QColor(136, 136, 136));
        p.drawRect(button);
    }
    // Must come before drawLabel, which writes into the image without the painter.
    p.end();
    // Indexed by button number, so it needs at least `buttons` entries.
    const char* captions[] = {"DISPLAY", "MARKER", "STIMULUS", "CAL", "RECALL", "CONFIG", "SAVE", "BACK"};
    // The offset of 4 roughly centres seven-row text. Button 2 is filled blue, so its caption is
    // light instead of black.
    for (int i = 0; i < buttons; ++i)
        drawLabel(img, QPoint(width - menuWidth + 4, i * buttonHeight + buttonHeight / 2 - 4), captions[i],
                  i == 2 ? qRgb(248, 252, 248) : qRgb(0, 0, 0));
    drawLabel(img, QPoint(4, 4), "CH0 LOGMAG 10dB/ -13.2dB", qRgb(248, 252, 0));
    drawLabel(img, QPoint(4, height - 10), "START 50kHz   STOP 900MHz", qRgb(0, 252, 248));
    return img;
}
