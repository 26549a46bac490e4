// Marking up the picture with the mouse. Shapes being dragged are previewed on the view only;
// what is released goes into the off-screen picture, which is what gets saved.
#include "app/u_controls.h"
#include "app/u_main.h"
#include "image/drawtools.h"
#include "image/u_paintbox.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

// The left button records where a drag starts and draws nothing; drawing waits for the move and
// release handlers. The right button stamps text at once and leaves PenDown and the anchor alone,
// so a drag already under way goes on from the same start.
void TfrmMain::MyCanvasMouseDown(Qt::MouseButton Button, int X, int Y) {
    if (Button == Qt::RightButton) {
        TextStamp(X, Y);
    } else if (Button == Qt::LeftButton) {
        AnchorX = X;
        AnchorY = Y;
        PenDown = true;
    }
}

void TfrmMain::MyCanvasMouseMove(int X, int Y) {
    if (!PenDown)
        return;
    Canvas& view = ViewCanvas();
    if (ToolPencil->isChecked()) {
        // Pencil segments are final as soon as they are drawn, so they go into the picture and the
        // view together. With no picture the stroke appears on the view alone.
        if (Canvas* bitmap = BitmapCanvas())
            bitmap->Line(AnchorX, AnchorY, X, Y);
        view.Line(AnchorX, AnchorY, X, Y);
        // The next segment has to start where this one ended. Line and oval keep their anchor at
        // the press point instead, because the whole shape is redrawn on each move.
        AnchorX = X;
        AnchorY = Y;
    } else if (ToolLine->isChecked()) {
        // Repainting comes before each new preview; otherwise the previews from earlier moves
        // would pile up on the view.
        MyCanvasPaint();
        view.Line(AnchorX, AnchorY, X, Y);
    } else if (ToolOval->isChecked()) {
        MyCanvasPaint();
        view.SetBrushStyle(bsClear);
        view.SetPenWidth(SpinEdit1->value());
        const EllipseBox box = DragEllipseBox(AnchorX, AnchorY, X, Y);
        view.Ellipse(box.x1, box.y1, box.x2, box.y2);
    }
}

void TfrmMain::MyCanvasMouseUp(Qt::MouseButton, int X, int Y) {
    if (!PenDown)
        return;
    // Cleared before the picture is looked up, so that a release ends the drag even when there is
    // nothing to draw into.
    PenDown = false;
    Canvas* bitmap = BitmapCanvas();
    if (!bitmap)
        return;
    // The pencil has no branch here because its segments went into the picture during the move.
    if (ToolLine->isChecked()) {
        bitmap->SetPenWidth(SpinEdit1->value());
        bitmap->Line(AnchorX, AnchorY, X, Y);
    } else if (ToolOval->isChecked()) {
        bitmap->SetBrushStyle(bsClear);
        bitmap->SetPenWidth(SpinEdit1->value());
        // Built from the same anchor and corner rule as the preview, so the oval lands where it
        // was last shown for this point.
        const EllipseBox box = DragEllipseBox(AnchorX, AnchorY, X, Y);
        bitmap->Ellipse(box.x1, box.y1, box.x2, box.y2);
    }
}

// Writes the text to the view and, if there is one, to the picture. The brush colour serves as the
// text's background, so each canvas gets its former brush colour back afterwards; font colour and
// size stay as set. The text box ends up empty, so the text must be typed again for another stamp.
void TfrmMain::TextStamp(int X, int Y) {
    Canvas* bitmap = BitmapCanvas();
    Canvas& view = ViewCanvas();
    const Color bitmapBrush = bitmap ? bitmap->BrushColor() : clWhite;
    const Color viewBrush = view.BrushColor();
    const Color back = BackGroundColor->ButtonColor();
    const Color font = FontColor->ButtonColor();
    const int size = seFontSize->value();
    const QString text = edtText->text();
    view.SetBrushColor(back);
    view.SetFontColor(font);
    view.SetFontSize(size);
    view.TextOut(X, Y, text);
    if (bitmap) {
        bitmap->SetBrushColor(back);
        bitmap->SetFontColor(font);
        bitmap->SetFontSize(size);
        bitmap->TextOut(X, Y, text);
        bitmap->SetBrushColor(bitmapBrush);
    }
    view.SetBrushColor(viewBrush);
    edtText->clear();
}

void TfrmMain::ToolLineClick() {
    auto showColor = [](QFrame* panel, Color c) {
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, QColor(ColorRed(c), ColorGreen(c), ColorBlue(c)));
        panel->setPalette(pal);
    };
    // Panel1 and Panel2 take the pen colours of picture and view before ApplyLineColor runs,
    // Panel3 and Panel4 the same two after it, so the call has to stay between the pairs. Without
    // a picture, colour 0 stands in.
    showColor(Panel1, BitmapCanvas() ? BitmapCanvas()->PenColor() : 0);
    showColor(Panel2, ViewCanvas().PenColor());
    ApplyLineColor();
    showColor(Panel3, BitmapCanvas() ? BitmapCanvas()->PenColor() : 0);
    showColor(Panel4, ViewCanvas().PenColor());
}

void TfrmMain::ToolOvalClick() {
    ApplyLineColor();
}

void TfrmMain::ToolPencilClick() {
    ApplyLineColor();
}

void TfrmMain::LineColorColorChanged() {
    ApplyLineColor();
}

void TfrmMain::SpinEdit1Change() {
    BothCanvases([this](Canvas& c) { c.SetPenWidth(SpinEdit1->value()); });
}

void TfrmMain::seFontSizeChange() {
    BothCanvases([this](Canvas& c) { c.SetFontSize(seFontSize->value()); });
}

void TfrmMain::FontColorColorChanged() {
    ViewCanvas().SetFontColor(FontColor->ButtonColor());
}
