// SPDX-License-Identifier: GPL-3.0-or-later
#include "icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <functional>

namespace {

// Paints toolbar pictures and a larger program icon as vector shapes and returns them as images
// paired with file names. DrawIcons hands a drawing function to Icon, which prepares a clear
// square image, scales the painter so that 20 units span it, and lets the function paint. Within a
// function later shapes cover earlier ones, and the pen and brush stay set until they are changed,
// so the order of calls matters. Each image has its own painter, so nothing left set can reach the
// next picture.
const QColor kInk(40, 44, 52);
const QColor kBlue(40, 110, 200);

// Draws in a 20 x 20 coordinate space; antialiasing does the rest at this size.
QImage Icon(int size, const std::function<void(QPainter&)>& draw) {
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, so without this fill the area around the shape
    // would show garbage.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Pen widths, gradients and font sizes scale along with the shapes. At size 64 the factor is
    // 3.2, so a pen of 1.0 comes out 3.2 pixels wide.
    p.scale(size / 20.0, size / 20.0);
    draw(p);
    return image;
}

// Walks once around the centre in 32 points, four to a tooth, switching between an outer and an
// inner radius.
void Gear(QPainter& p) {
    const QPointF c(10, 10);
    QPainterPath gear;
    const int teeth = 8;
    for (int i = 0; i < teeth * 4; ++i) {
        // The half step back centres the first tooth on angle 0: points 0 and 1 lie at -5.625 and
        // +5.625 degrees.
        const double a = (i - 0.5) * M_PI * 2 / (teeth * 4);
        // Points 0 and 1 of each four form the tip at 9.2, points 2 and 3 the gap at 6.8.
        const double r = (i % 4 < 2) ? 9.2 : 6.8;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        // The first point must open the path with moveTo; a lineTo on an empty path would start
        // from (0, 0).
        i == 0 ? gear.moveTo(pt) : gear.lineTo(pt);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, 3.0, 3.0);
    QLinearGradient metal(0, 0, 0, 20);
    metal.setColorAt(0, QColor(150, 160, 175));
    metal.setColorAt(1, QColor(80, 90, 105));
    p.setPen(QPen(kInk, 1.0));
    p.setBrush(metal);
    // Subtracting the hole leaves the middle transparent and gives its rim the same outline as the
    // teeth.
    p.drawPath(gear.subtracted(hole));
}

void Plug(QPainter& p) {
    p.setPen(QPen(kInk, 1.0));
    p.setBrush(QColor(235, 200, 80));
    // At 20 pixels one unit is one pixel, so a pen of width 1 centred on 5.5 covers exactly the
    // pixel from 5 to 6. Whole coordinates would smear it over two.
    p.drawRect(QRectF(5.5, 1.5, 2, 5));
    p.drawRect(QRectF(12.5, 1.5, 2, 5));
    p.setBrush(QColor(60, 64, 72));
    p.drawRoundedRect(QRectF(3.5, 6.5, 13, 7), 2, 2);
    p.drawRect(QRectF(8, 13.5, 4, 2.5));
    p.setPen(QPen(QColor(60, 64, 72), 2.2, Qt::SolidLine, Qt::RoundCap));
    // The cable is an open curve, and drawPath would fill it as if it were closed, so the brush
    // has to go.
    p.setBrush(Qt::NoBrush);
    // Starts at the middle of the lower edge of the small block above it: x is 8 + 4 / 2 = 10 and
    // y is 13.5 + 2.5 = 16.
    QPainterPath cable(QPointF(10, 16));
    cable.cubicTo(QPointF(10, 19), QPointF(15, 17), QPointF(18, 19));
    p.drawPath(cable);
}

// AppIcon calls this too, under its own shift and scale, so it must draw relative to the painter's
// current transform and never reset it.
void Camera(QPainter& p) {
    p.setPen(QPen(kInk, 1.0));
    p.setBrush(QColor(70, 76, 88));
    // The hump reaches down to 6.5 and the body starts at 5.5, so the body, drawn next, hides the
    // lower edge of the hump.
    p.drawRoundedRect(QRectF(6.5, 3.5, 7, 3), 1, 1);
    p.drawRoundedRect(QRectF(1.5, 5.5, 17, 12), 2.5, 2.5);
    p.setBrush(QColor(200, 220, 240));
    p.drawEllipse(QPointF(10, 11.5), 4.6, 4.6);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(10, 11.5), 2.6, 2.6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 210, 60));
    p.drawRect(QRectF(14.5, 7, 2.5, 1.6));
}

void Floppy(QPainter& p) {
    QPainterPath body;
    body.moveTo(2.5, 2.5);
    body.lineTo(15, 2.5);
    // The step from (15, 2.5) to (17.5, 5) cuts off the upper right corner.
    body.lineTo(17.5, 5);
    body.lineTo(17.5, 17.5);
    body.lineTo(2.5, 17.5);
    body.closeSubpath();
    p.setPen(QPen(QColor(20, 50, 110), 1.0));
    p.setBrush(kBlue);
    p.drawPath(body);
    p.setBrush(QColor(210, 215, 222));
    p.drawRect(QRectF(5.5, 2.5, 8, 5.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 70, 90));
    p.drawRect(QRectF(10.5, 3.5, 2, 3.5));
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(4.5, 10.5, 11, 6.5));
    p.setPen(QPen(QColor(150, 160, 180), 0.8));
    p.drawLine(QPointF(6, 12.8), QPointF(14, 12.8));
    p.drawLine(QPointF(6, 14.8), QPointF(14, 14.8));
}

// Derives rim and face from one colour. The radius of 8.6 plus half the pen reaches 9.1, which
// stays inside the 10 units available. Pen and brush are left set, so callers choose their own
// before drawing on top.
void RoundBadge(QPainter& p, const QColor& color) {
    QLinearGradient face(0, 1, 0, 19);
    face.setColorAt(0, color.lighter(130));
    face.setColorAt(1, color.darker(115));
    p.setPen(QPen(color.darker(160), 1.0));
    p.setBrush(face);
    p.drawEllipse(QPointF(10, 10), 8.6, 8.6);
}

void QuestionMark(QPainter& p) {
    RoundBadge(p, kBlue);
    QPainterPath hook;
    hook.moveTo(6.9, 7.6);
    hook.cubicTo(6.9, 4.0, 13.2, 4.0, 13.2, 7.6);
    // The stroke ends at 12.4 and its round cap adds 1.15, reaching 13.55. The dot below begins at
    // 15.4 - 1.4 = 14, which keeps the two apart.
    hook.cubicTo(13.2, 10.0, 10.0, 10.0, 10.0, 12.4);
    p.setPen(QPen(Qt::white, 2.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(10, 15.4), 1.4, 1.4);
}

void Info(QPainter& p) {
    RoundBadge(p, QColor(30, 140, 90));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(10, 5.8), 1.5, 1.5);
    p.drawRoundedRect(QRectF(8.7, 8.4, 2.6, 7.6), 0.8, 0.8);
}

void Folder(QPainter& p) {
    p.setPen(QPen(QColor(150, 110, 20), 1.0));
    p.setBrush(QColor(230, 180, 60));
    QPainterPath back;
    back.moveTo(1.5, 4.5);
    back.lineTo(7, 4.5);
    back.lineTo(8.5, 6.5);
    back.lineTo(16.5, 6.5);
    back.lineTo(16.5, 16.5);
    back.lineTo(1.5, 16.5);
    back.closeSubpath();
    p.drawPath(back);
    // The front flap shares both bottom corners with the back and leans right up to x = 19. Drawn
    // last, it covers the lower part of the back, which makes the folder look open.
    QPainterPath front;
    front.moveTo(1.5, 16.5);
    front.lineTo(4.5, 9.5);
    front.lineTo(19, 9.5);
    front.lineTo(16.5, 16.5);
    front.closeSubpath();
    p.setBrush(QColor(250, 210, 90));
    p.drawPath(front);
}

void StraightLine(QPainter& p) {
    p.setPen(QPen(QColor(210, 30, 30), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 17), QPointF(17, 3));
}

void Freehand(QPainter& p) {
    QPainterPath curl(QPointF(2, 15));
    curl.cubicTo(QPointF(4, 4), QPointF(9, 4), QPointF(8.5, 10));
    // The control points on both sides of (8.5, 10) lie on one line through it, so the curve
    // passes the joint without a kink.
    curl.cubicTo(QPointF(8, 16), QPointF(12, 17), QPointF(13, 10));
    curl.cubicTo(QPointF(14, 4), QPointF(18, 5), QPointF(18, 9));
    p.setPen(QPen(QColor(210, 30, 30), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curl);
}

void Oval(QPainter& p) {
    p.setPen(QPen(QColor(210, 30, 30), 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 5, 16, 10));
}

void Arrow(QPainter& p) {
    const QColor red(210, 30, 30);
    p.setPen(QPen(red, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 17), QPointF(13, 7));
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    // The shaft ends at (13, 7), inside the head, whose base has its middle at (12, 8). Its round
    // cap is therefore hidden under the triangle.
    p.drawPolygon(QPolygonF({QPointF(18, 2), QPointF(9.5, 5.5), QPointF(14.5, 10.5)}));
}

void Rectangle(QPainter& p) {
    // Qt's default join is a bevel, which would clip the corners; the miter join keeps them
    // square.
    p.setPen(QPen(QColor(210, 30, 30), 1.8, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2.5, 4.5, 15, 11));
}

void Marker(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 30, 30));
    p.drawEllipse(QPointF(10, 10), 8, 8);
    QFont font;
    // A pixel size follows the painter's scale and does not depend on the screen's DPI, as a point
    // size would.
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 255, 0));
    p.drawText(QRectF(2, 2, 16, 16), Qt::AlignCenter, QStringLiteral("1"));
}

// Draws one page of 10 x 12 units with its top left corner at the given point. The text lines sit
// 3, 6 and 9 units below the top.
void Sheet(QPainter& p, const QPointF& at) {
    p.setPen(QPen(kInk, 1.0));
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(at, QSizeF(10, 12)));
    p.setPen(QPen(QColor(150, 160, 180), 0.8));
    for (int i = 0; i < 3; ++i)
        p.drawLine(at + QPointF(2, 3 + 3 * i), at + QPointF(8, 3 + 3 * i));
}

void Copy(QPainter& p) {
    Sheet(p, QPointF(2.5, 2.5));
    // The second page is opaque and drawn last, so it hides the part of the first that it
    // overlaps.
    Sheet(p, QPointF(7.5, 5.5));
}

// A red dot sending out waves: the screen as it happens.
void Live(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 30, 30));
    p.drawEllipse(QPointF(10, 10), 3.0, 3.0);
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 2; ++i) {
        // The outer wave is fainter: alpha is 160 for the first and 90 for the second, with radii
        // of 6.2 and 9.4.
        p.setPen(QPen(QColor(220, 30, 30, 230 - 70 * i), 1.5, Qt::SolidLine, Qt::RoundCap));
        const double r = 3.0 + 3.2 * i;
        const QRectF box(10 - r, 10 - r, 2 * r, 2 * r);
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. This arc
        // runs from -45 to 45 degrees on the right, the next from 135 to 225 on the left.
        p.drawArc(box, -45 * 16, 90 * 16);
        p.drawArc(box, 135 * 16, 90 * 16);
    }
}

// The program's icon: an instrument screen with a sweep trace and a camera shutter badge.
void AppIcon(QPainter& p) {
    QLinearGradient shell(0, 1, 0, 19);
    shell.setColorAt(0, QColor(70, 78, 92));
    shell.setColorAt(1, QColor(28, 31, 38));
    p.setPen(QPen(QColor(20, 22, 26), 0.4));
    p.setBrush(shell);
    p.drawRoundedRect(QRectF(0.6, 2.0, 18.8, 14.6), 2.4, 2.4);
    // The grid steps below are worked out from this size: 16 / 5 = 3.2 across and 11.8 / 4 = 2.95
    // down. Change them together.
    const QRectF screen(2.0, 3.4, 16.0, 11.8);
    p.fillRect(screen, Qt::black);
    p.setPen(QPen(QColor(110, 110, 110), 0.15, Qt::DotLine));
    for (int i = 1; i < 5; ++i)
        p.drawLine(QPointF(screen.left() + i * 3.2, screen.top()),
                   QPointF(screen.left() + i * 3.2, screen.bottom()));
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(screen.left(), screen.top() + i * 2.95),
                   QPointF(screen.right(), screen.top() + i * 2.95));
    QPainterPath trace(QPointF(2.2, 6.0));
    trace.cubicTo(QPointF(7, 5.6), QPointF(9, 5.0), QPointF(10.5, 6.5));
    trace.cubicTo(QPointF(12, 9), QPointF(13, 13.8), QPointF(17.8, 14.2));
    p.setPen(QPen(QColor(255, 230, 0), 0.7, Qt::SolidLine, Qt::RoundCap));
    // The gradient of the shell is still the brush here and would fill the open curves.
    p.setBrush(Qt::NoBrush);
    p.drawPath(trace);
    QPainterPath dip(QPointF(2.2, 12.5));
    dip.cubicTo(QPointF(6, 12.5), QPointF(8, 14.5), QPointF(9.5, 9.0));
    dip.cubicTo(QPointF(11, 4.5), QPointF(14, 5.0), QPointF(17.8, 4.6));
    p.setPen(QPen(QColor(0, 230, 230), 0.7, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(dip);

    p.save();
    // The shift must come before the scale, or it would be halved as well. The right edge of the
    // camera's body, 18.5, then lands at 10.2 + 9.25 = 19.45.
    p.translate(10.2, 9.6);
    p.scale(0.5, 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRoundedRect(QRectF(0, 2.5, 20, 16.5), 3.5, 3.5);
    Camera(p);
    p.restore();
}

} // namespace

// A new picture needs a drawing function in the 20-unit space and a row here. Marker draws text,
// so a QGuiApplication must exist before this is called.
std::vector<NamedIcon> DrawIcons() {
    return {
        {QStringLiteral("configure.png"), Icon(20, Gear)},
        {QStringLiteral("port.png"), Icon(20, Plug)},
        {QStringLiteral("capture.png"), Icon(20, Camera)},
        {QStringLiteral("save.png"), Icon(20, Floppy)},
        {QStringLiteral("help.png"), Icon(20, QuestionMark)},
        {QStringLiteral("about.png"), Icon(20, Info)},
        {QStringLiteral("openraw.png"), Icon(20, Folder)},
        {QStringLiteral("line.png"), Icon(20, StraightLine)},
        {QStringLiteral("pencil.png"), Icon(20, Freehand)},
        {QStringLiteral("oval.png"), Icon(20, Oval)},
        {QStringLiteral("arrow.png"), Icon(20, Arrow)},
        {QStringLiteral("rectangle.png"), Icon(20, Rectangle)},
        {QStringLiteral("marker.png"), Icon(20, Marker)},
        {QStringLiteral("copy.png"), Icon(20, Copy)},
        {QStringLiteral("live.png"), Icon(20, Live)},
        {QStringLiteral("panelsnap.png"), Icon(64, AppIcon)},
    };
}
