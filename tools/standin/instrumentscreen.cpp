// SPDX-License-Identifier: GPL-3.0-or-later
#include "instrumentscreen.h"

#include "decode/rgb565.h"

#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// Index names into the palette, as the firmware's colour table has them.
enum Colour {
    // The order must match defaultPalette(), whose first 16 entries are looked up through these
    // values. Trace1 to Trace4 must stay adjacent, because drawBuiltIn() computes Trace1 + t.
    Background,
    Foreground,
    Grid,
    MenuFace,
    MenuText,
    MenuActive,
    Trace1,
    Trace2,
    Trace3,
    Trace4,
    Marker,
    Battery,
    LowBattery,
    Cursor,
    Touch,
    StatusOn,
};

// The first 16 entries stand in the order of Colour; the other 16 have no name there and bring the
// palette up to 32. Changing a colour's place means changing both lists.
QVector<quint16> defaultPalette() {
    const QRgb colours[32] = {
        qRgb(0, 0, 0),       qRgb(255, 255, 255), qRgb(128, 128, 128), qRgb(200, 200, 210), qRgb(0, 0, 0),
        qRgb(64, 200, 255),  qRgb(255, 255, 0),   qRgb(0, 255, 255),   qRgb(255, 0, 255),   qRgb(0, 255, 0),
        qRgb(255, 255, 255), qRgb(31, 227, 0),    qRgb(255, 0, 0),     qRgb(255, 128, 0),   qRgb(255, 32, 32),
        qRgb(0, 96, 255),    qRgb(64, 64, 64),    qRgb(96, 0, 0),      qRgb(0, 96, 0),      qRgb(0, 0, 96),
        qRgb(160, 160, 160), qRgb(224, 224, 224), qRgb(128, 64, 0),    qRgb(64, 0, 128),    qRgb(0, 128, 128),
        qRgb(128, 128, 0),   qRgb(255, 160, 160), qRgb(160, 255, 160), qRgb(160, 160, 255), qRgb(32, 32, 32),
        qRgb(96, 96, 96),    qRgb(192, 96, 32),
    };
    QVector<quint16> palette;
    for (QRgb c : colours)
        palette << rgbToRgb565(c);
    return palette;
}

// Squared distance between two colours. It serves for comparison only, so the root is left out;
// the largest value, 3 * 255 * 255 = 195075, fits an int easily.
int distance(QRgb a, QRgb b) {
    const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}
} // namespace

// The palette must be filled before drawBuiltIn() runs, since every drawing step asks colour().
// The display then starts as a copy of the finished base, and the two differ once a cursor is
// painted.
InstrumentScreen::InstrumentScreen(int width, int height, bool spectrum, quint32 seed)
    : m_base(width, height, QImage::Format_RGB32), m_palette(defaultPalette()) {
    drawBuiltIn(spectrum, seed);
    m_image = m_base;
}

// Works in two passes: the first counts colours and builds the palette, the second replaces each
// pixel by its nearest palette entry. The Colour names do not describe a picture's palette, so
// colour(Cursor) is then simply whatever stands at index 13.
InstrumentScreen::InstrumentScreen(const QImage& picture) {
    QImage img = picture.convertToFormat(QImage::Format_RGB32);
    // Counts are kept per RGB565 word, so colours that differ only in the bits lost by that format
    // count as one.
    QHash<quint16, int> counts;
    for (int y = 0; y < img.height(); ++y) {
        const auto* px = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            ++counts[rgbToRgb565(px[x])];
    }
    // Negated counts make an ascending sort put the most frequent colour first. Equal counts fall
    // back to the lower word, so the palette does not depend on the hash's order: 500 white and
    // 500 black pixels give black, then white.
    QVector<QPair<int, quint16>> byCount;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        byCount.append({-it.value(), it.key()});
    std::sort(byCount.begin(), byCount.end());
    for (int i = 0; i < byCount.size() && i < 32; ++i)
        m_palette << byCount[i].second;
    // A picture with few colours is topped up from the defaults, because colour() must find an
    // entry for each Colour value. Words already present are skipped.
    for (quint16 word : defaultPalette())
        if (m_palette.size() < 32 && !m_palette.contains(word))
            m_palette << word;

    // Remembers the result for each distinct colour, so the search through the palette runs once
    // per colour and not once per pixel.
    QHash<QRgb, QRgb> nearest;
    for (int y = 0; y < img.height(); ++y) {
        auto* px = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // The round trip through RGB565 puts the pixel in the same form as the palette
            // colours, so a colour that is in the palette has distance 0 and maps to itself.
            const QRgb exact = rgb565ToRgb(rgbToRgb565(px[x]));
            auto it = nearest.find(exact);
            if (it == nearest.end()) {
                // The strict comparison below keeps the earlier entry on a tie, which among the
                // picture's own colours is the more frequent one.
                QRgb best = rgb565ToRgb(m_palette[0]);
                for (quint16 word : m_palette)
                    if (distance(rgb565ToRgb(word), exact) < distance(best, exact))
                        best = rgb565ToRgb(word);
                it = nearest.insert(exact, best);
            }
            px[x] = *it;
        }
    }
    m_base = img;
    m_image = img;
    // The picture does not say where its plot is, so fixed margins are used. At 480x320 the plot
    // starts at 30, 26 and measures 370x268, leaving 80 pixels on the right for a menu.
    m_plot = img.rect().adjusted(img.width() / 16, img.height() / 12, -img.width() / 6, -img.height() / 12);
    m_status = QRect(2, 2, 16, 8);
}

// Goes through RGB565, so whatever is painted has exactly the colour of its palette word. The
// index is not checked against the palette's size.
QRgb InstrumentScreen::colour(int paletteIndex) const {
    return rgb565ToRgb(m_palette[paletteIndex]);
}

// Paints into m_base only; the constructor copies the result to m_image. m_plot and m_status are
// set first because the drawing below, and later the cursor and status methods, take their places
// from them.
void InstrumentScreen::drawBuiltIn(bool spectrum, quint32 seed) {
    const int w = m_base.width(), h = m_base.height();
    const int text = qMax(8, h / 24);
    const int menuWidth = w / 6;
    // At 480x320 the text is 13 pixels high and the menu 80 wide, so the plot starts at 30, 19 and
    // measures 364x280. It ends at column 393, short of the menu at 400.
    m_plot = QRect(w / 16, text + 6, w - menuWidth - w / 16 - 6, h - 2 * text - 14);
    m_status = QRect(2, 2, 16, 8);
    m_base.fill(colour(Background));

    // The firmware draws its grid dotted, every other pixel.
    for (int i = 0; i <= 10; ++i) {
        const int x = m_plot.left() + (m_plot.width() - 1) * i / 10;
        for (int y = m_plot.top(); y <= m_plot.bottom(); y += (i == 0 || i == 10) ? 1 : 2)
            m_base.setPixel(x, y, colour(Grid));
    }
    for (int i = 0; i <= 8; ++i) {
        const int y = m_plot.top() + (m_plot.height() - 1) * i / 8;
        for (int x = m_plot.left(); x <= m_plot.right(); x += (i == 0 || i == 8) ? 1 : 2)
            m_base.setPixel(x, y, colour(Grid));
    }
    const int traces = spectrum ? 2 : 4;
    for (int t = 0; t < traces; ++t) {
        int lastY = -1;
        for (int x = m_plot.left() + 1; x < m_plot.right(); ++x) {
            // Trace t runs through (t + 1) / 2 periods across the plot: half a period for the
            // first, two for the fourth. The amplitude is at most 0.33 of the height, which keeps
            // the curves inside the plot. Only seed % 9 counts, so seeds 1 and 10 draw the same
            // screen.
            const double phase = double(x - m_plot.left()) / m_plot.width() * 6.283 * (t + 1) / 2.0;
            const int y = m_plot.center().y() + int(std::lround(std::sin(phase + t + 0.7 * (seed % 9)) *
                                                                m_plot.height() * (0.12 + 0.07 * t)));
            // Fills the column from the previous height to the new one, so steep parts have no
            // gaps. The first column has no predecessor, marked by lastY = -1, and gets a single
            // pixel.
            const int from = lastY < 0 ? y : qMin(lastY, y), to = lastY < 0 ? y : qMax(lastY, y);
            for (int yy = from; yy <= to; ++yy)
                m_base.setPixel(x, yy, colour(Trace1 + t));
            lastY = y;
        }
    }

    QPainter p(&m_base);
    // Smoothed edges would blend in colours that are not in the palette, so smoothing is off for
    // shapes and for text.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    QFont font = p.font();
    font.setPixelSize(text);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);

    // A marker: the triangle and its number, as the firmware puts them on the first trace.
    const int mx = m_plot.left() + m_plot.width() / 3;
    p.setPen(colour(Marker));
    p.setBrush(QColor(colour(Marker)));
    p.drawPolygon(QPolygon(
        {QPoint(mx - 4, m_plot.top() + 6), QPoint(mx + 4, m_plot.top() + 6), QPoint(mx, m_plot.top() + 12)}));

    // Battery is the colour that goes with m_statusOn being false, so the first toggleStatus()
    // makes a visible change.
    p.fillRect(m_status, QColor(colour(Battery)));
    const QStringList top =
        spectrum ? QStringList{QStringLiteral("REF 0dBm"), QStringLiteral("10dB/")}
                 : QStringList{QStringLiteral("S11 LOGMAG 10dB/"), QStringLiteral("S21 PHASE")};
    // Each label takes the colour of the trace with the same index.
    for (int i = 0; i < top.size(); ++i) {
        p.setPen(colour(Trace1 + i));
        p.drawText(QRect(24 + i * w * 2 / 5, 0, w * 2 / 5, text + 4), Qt::AlignLeft | Qt::AlignVCenter,
                   top[i]);
    }
    p.setPen(colour(Foreground));
    const QRect bottom(m_plot.left(), m_plot.bottom() + 2, m_plot.width(), text + 4);
    p.drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter,
               spectrum ? QStringLiteral("START 0Hz") : QStringLiteral("START 50kHz"));
    p.drawText(bottom, Qt::AlignRight | Qt::AlignVCenter,
               spectrum ? QStringLiteral("STOP 350MHz") : QStringLiteral("STOP 900MHz"));

    const QStringList menu =
        spectrum
            ? QStringList{QStringLiteral("PRESET"), QStringLiteral("FREQUENCY"), QStringLiteral("LEVEL"),
                          QStringLiteral("TRACE"),  QStringLiteral("MARKER"),    QStringLiteral("MODE")}
            : QStringList{QStringLiteral("DISPLAY"),   QStringLiteral("MARKER"), QStringLiteral("STIMULUS"),
                          QStringLiteral("CALIBRATE"), QStringLiteral("RECALL"), QStringLiteral("CONFIG")};
    // Integer division can leave a few rows free at the bottom: 320 / 6 gives 53, and six buttons
    // take 318.
    const int buttonHeight = h / menu.size();
    for (int i = 0; i < menu.size(); ++i) {
        const QRect button(w - menuWidth, i * buttonHeight + 1, menuWidth - 2, buttonHeight - 3);
        p.setPen(colour(Foreground));
        p.setBrush(QColor(colour(i == 1 ? MenuActive : MenuFace)));
        p.drawRect(button);
        p.setPen(colour(MenuText));
        p.drawText(button, Qt::AlignCenter, menu[i]);
    }
}

// Paints both images. With the text in m_image alone, the sweep cursor would wipe it out column by
// column, since paintCursorColumn() restores from m_base. The area is cleared first, so a new text
// replaces the old one.
QRect InstrumentScreen::drawArgumentText(const QString& text) {
    const QRect area(m_plot.left() + 8, m_plot.top() + 8, m_plot.width() / 3, qMax(12, m_plot.height() / 6));
    for (QImage* img : {&m_base, &m_image}) {
        QPainter p(img);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        QFont font = p.font();
        font.setPixelSize(area.height() - 2);
        font.setStyleStrategy(QFont::NoAntialias);
        p.setFont(font);
        p.fillRect(area, QColor(colour(Background)));
        p.setPen(colour(Foreground));
        p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    return area;
}

// The mark is a 9x9 square around the point, clipped to the screen: a touch at 0, 0 changes 5x5
// pixels. A point far outside gives an empty area and draws nothing.
QRect InstrumentScreen::markTouch(int x, int y) {
    const QRect area = QRect(x - 4, y - 4, 9, 9).intersected(m_image.rect());
    for (int yy = area.top(); yy <= area.bottom(); ++yy)
        for (int xx = area.left(); xx <= area.right(); ++xx) {
            m_base.setPixel(xx, yy, colour(Touch));
            // Leaves the cursor's column in the plot alone, so the cursor stays whole. The mark is
            // in m_base already and appears there when the cursor moves on.
            if (xx != m_cursorX || !m_plot.contains(xx, yy))
                m_image.setPixel(xx, yy, colour(Touch));
        }
    return area;
}

// Removing the cursor copies the column back from m_base, so anything that must survive a sweep
// has to be painted there too.
void InstrumentScreen::paintCursorColumn(int x, bool on) {
    for (int y = m_plot.top(); y <= m_plot.bottom(); ++y)
        m_image.setPixel(x, y, on ? colour(Cursor) : m_base.pixel(x, y));
}

QVector<QRect> InstrumentScreen::stepSweep() {
    QVector<QRect> changed;
    // The old column must be restored while m_cursorX still holds its place. The very first step
    // has nothing to restore and reports one area; later steps report two.
    if (m_cursorX >= 0) {
        paintCursorColumn(m_cursorX, false);
        changed << QRect(m_cursorX, m_plot.top(), 1, m_plot.height());
    }
    const int step = qMax(1, m_plot.width() / 40);
    // Wraps to the left edge before the cursor would leave the plot. With a plot from 30 to 393
    // the step is 9: the cursor reaches 390, and as 399 is too far it returns to 30.
    m_cursorX = m_cursorX < 0 || m_cursorX + step > m_plot.right() ? m_plot.left() : m_cursorX + step;
    paintCursorColumn(m_cursorX, true);
    changed << QRect(m_cursorX, m_plot.top(), 1, m_plot.height());
    return changed;
}

// Both images change, so the new colour holds whichever one is read later. The caller gets the
// palette's own RGB565 word and has no need to convert a pixel back; the pointer must not be null.
QRect InstrumentScreen::toggleStatus(quint16* colourWord) {
    m_statusOn = !m_statusOn;
    const int index = m_statusOn ? StatusOn : Battery;
    for (QImage* img : {&m_base, &m_image}) {
        QPainter p(img);
        p.fillRect(m_status, QColor(colour(index)));
    }
    *colourWord = m_palette[index];
    return m_status;
}

QVector<QRect> InstrumentScreen::cellsCovering(const QRect& area) const {
    QVector<QRect> cells;
    const QRect clipped = area.intersected(m_image.rect());
    if (clipped.isEmpty())
        return cells;
    // Rounds down to a cell border, also left of or above the plot. With the origin at 30, v = 10
    // gives floor(-0.625) = -1 and a start of -2; plain integer division would give 30 and miss
    // the area. That cell is then clipped to columns 0 to 29.
    const auto gridStart = [](int v, int origin) {
        return origin + int(std::floor(double(v - origin) / cellSize)) * cellSize;
    };
    for (int y = gridStart(clipped.top(), m_plot.top()); y <= clipped.bottom(); y += cellSize)
        for (int x = gridStart(clipped.left(), m_plot.left()); x <= clipped.right(); x += cellSize)
            cells << QRect(x, y, cellSize, cellSize).intersected(m_image.rect());
    return cells;
}
