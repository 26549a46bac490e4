#pragma once

#include "decode/types.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>

enum TBrushStyle { bsSolid, bsClear };

// Drawing state and operations of one surface: its own pen, brush and font, drawing into an
// image it does not own. Shapes are drawn without antialiasing so colours stay exact.
class Canvas {
public:
    explicit Canvas(QImage* target = nullptr) : m_target(target) {}

    // Called after every drawing operation; the view uses it to show its canvas at once.
    void SetOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

    Color PenColor() const { return m_penColor; }
    void SetPenColor(Color c) { m_penColor = c; }
    int PenWidth() const { return m_penWidth; }
    void SetPenWidth(int w) { m_penWidth = w < 1 ? 1 : w; }
    Color BrushColor() const { return m_brushColor; }
    // A clear brush turns solid when it gets a colour, as the drawing code expects.
    void SetBrushColor(Color c) {
        m_brushColor = c;
        m_brushStyle = bsSolid;
    }
    TBrushStyle BrushStyle() const { return m_brushStyle; }
    void SetBrushStyle(TBrushStyle s) { m_brushStyle = s; }
    Color FontColor() const { return m_fontColor; }
    void SetFontColor(Color c) { m_fontColor = c; }
    int FontSize() const; // points; the platform default until set
    void SetFontSize(int points) { m_fontSize = points; }

    void FillRect(int x1, int y1, int x2, int y2);
    void Draw(int x, int y, const QImage& image);
    void CopyRect(const QRect& dest, const QImage& source, const QRect& sourceRect);
    // Scales to fill without smoothing: every destination pixel is one source pixel's colour.
    void StretchDraw(const QRect& dest, const QImage& image);
    void Line(int x1, int y1, int x2, int y2);
    // The ellipse inscribed in the box; the corners may come in either order.
    void Ellipse(int x1, int y1, int x2, int y2);
    void TextOut(int x, int y, const QString& text);
    void SetPixel(int x, int y, Color c);
    Color Pixel(int x, int y) const;

private:
    bool Usable() const { return m_target && !m_target->isNull(); }
    void Changed() const {
        if (m_onChange)
            m_onChange();
    }

    QImage* m_target = nullptr;
    std::function<void()> m_onChange;
    Color m_penColor = clBlack;
    int m_penWidth = 1;
    Color m_brushColor = clWhite;
    TBrushStyle m_brushStyle = bsSolid;
    Color m_fontColor = clBlack;
    int m_fontSize = 0;
};

// An off-screen picture with its canvas.
class Bitmap {
public:
    Bitmap() : m_canvas(&m_image) {}
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    void SetSize(int width, int height);
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    QImage& Image() { return m_image; }
    const QImage& Image() const { return m_image; }
    Canvas& GetCanvas() { return m_canvas; }

private:
    QImage m_image;
    Canvas m_canvas;
};

// Nearest-neighbour resampling of a whole picture.
QImage StretchNearest(const QImage& source, int width, int height);
