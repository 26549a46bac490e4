/*
 * Draws shapes, text and images into the image behind m_target, using the pen, brush and font
 * settings stored in the canvas. Each drawing method returns early when Usable() is false, and
 * calls Changed() after it has drawn. Those that use a QPainter end it first, so no painter is
 * active on the target during that call. Scaled drawing runs from CopyRect or StretchDraw through
 * StretchNearest to Draw. Bitmap holds its own image and replaces it on a change of size.
 */
#include "image/canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

namespace {

QColor ToQColor(Color c) {
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

} // namespace

// Falls back from the canvas's own size to the application font, then to 9, since QFont reports -1
// points when its size was set in pixels.
int Canvas::FontSize() const {
    if (m_fontSize > 0)
        return m_fontSize;
    const int appSize = QFont().pointSize();
    return appSize > 0 ? appSize : 9;
}

void Canvas::FillRect(int x1, int y1, int x2, int y2) {
    if (!Usable())
        return;
    QPainter p(m_target);
    // The right and bottom edges are exclusive: (0, 0, 10, 5) fills columns 0 to 9 and rows 0 to
    // 4.
    p.fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)).normalized(), ToQColor(m_brushColor));
    p.end();
    Changed();
}

void Canvas::Draw(int x, int y, const QImage& image) {
    if (!Usable() || image.isNull())
        return;
    QPainter p(m_target);
    // Source mode replaces the target's pixels instead of blending the image over them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(x, y, image);
    p.end();
    Changed();
}

void Canvas::CopyRect(const QRect& dest, const QImage& source, const QRect& sourceRect) {
    if (!Usable() || source.isNull())
        return;
    if (dest.size() != sourceRect.size()) {
        StretchDraw(dest, source.copy(sourceRect));
        return;
    }
    QPainter p(m_target);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(dest.topLeft(), source, sourceRect);
    p.end();
    Changed();
}

// Scales by picking one source pixel for each output pixel, without mixing colours, so exact
// palette colours survive. A width or height of zero or less gives a null image.
QImage StretchNearest(const QImage& source, int width, int height) {
    QImage src = source.convertToFormat(QImage::Format_RGB32);
    QImage out(qMax(width, 0), qMax(height, 0), QImage::Format_RGB32);
    if (out.isNull() || src.isNull())
        return out;
    const int sw = src.width(), sh = src.height();
    std::vector<int> columns(static_cast<size_t>(width));
    // Column lookup, computed once for all rows: 2 source columns stretched to 4 give 0, 0, 1, 1.
    // The result stays below sw because x is below width, and the 64-bit product cannot overflow.
    for (int x = 0; x < width; ++x)
        columns[size_t(x)] = int((qint64(x) * sw) / width);
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(int((qint64(y) * sh) / height)));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = in[columns[size_t(x)]];
    }
    return out;
}

void Canvas::StretchDraw(const QRect& dest, const QImage& image) {
    if (!Usable() || image.isNull() || dest.isEmpty())
        return;
    Draw(dest.x(), dest.y(), StretchNearest(image, dest.width(), dest.height()));
}

void Canvas::Line(int x1, int y1, int x2, int y2) {
    if (!Usable())
        return;
    QPainter p(m_target);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ToQColor(m_penColor), m_penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(x1, y1, x2, y2);
    p.end();
    Changed();
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2) {
    if (!Usable())
        return;
    QPainter p(m_target);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ToQColor(m_penColor), m_penWidth));
    if (m_brushStyle == bsSolid)
        p.setBrush(ToQColor(m_brushColor));
    else
        p.setBrush(Qt::NoBrush);
    // The corners may come in either order.
    p.drawEllipse(QRect(QPoint(qMin(x1, x2), qMin(y1, y2)), QPoint(qMax(x1, x2), qMax(y1, y2))));
    p.end();
    Changed();
}

void Canvas::TextOut(int x, int y, const QString& text) {
    if (!Usable() || text.isEmpty())
        return;
    QFont font;
    font.setPointSize(FontSize());
    QPainter p(m_target);
    p.setFont(font);
    const QFontMetrics fm(font, m_target);
    const QRect box(x, y, fm.horizontalAdvance(text), fm.height());
    // A solid brush paints the text's background; any other style leaves what lies beneath
    // visible.
    if (m_brushStyle == bsSolid)
        p.fillRect(box, ToQColor(m_brushColor));
    p.setPen(ToQColor(m_fontColor));
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    p.end();
    Changed();
}

void Canvas::SetPixel(int x, int y, Color c) {
    if (!Usable() || !m_target->rect().contains(x, y))
        return;
    m_target->setPixel(x, y, ColorToRgb(c));
    Changed();
}

Color Canvas::Pixel(int x, int y) const {
    // Black (0) also stands for a point outside the image or a canvas that is not usable.
    if (!Usable() || !m_target->rect().contains(x, y))
        return 0;
    return RgbToColor(m_target->pixel(x, y));
}

// Asking for the current size keeps the pixels; any other size discards them and starts black.
// Negative sizes count as 0.
void Bitmap::SetSize(int width, int height) {
    width = qMax(width, 0);
    height = qMax(height, 0);
    if (width == m_image.width() && height == m_image.height())
        return;
    QImage next(width, height, QImage::Format_RGB32);
    // QImage leaves the pixels of a new image uninitialised.
    if (!next.isNull())
        next.fill(Qt::black);
    m_image = next;
}
