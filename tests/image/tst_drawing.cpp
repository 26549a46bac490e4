#include "image/drawtools.h"
#include "image/u_paintbox.h"
#include "support/windowfixture.h"

#include "app/u_controls.h"

#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

// Pixels of a picture that are not white.
int Marked(const QImage& img, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += img.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

QRgb Rgb(Color c) {
    return ColorToRgb(c);
}

} // namespace

class TestDrawing : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> m_fx;
    TfrmMain* w = nullptr;

    void Press(Qt::MouseButton b, QPoint p) { QTest::mousePress(w->MyCanvas, b, Qt::NoModifier, p); }
    void Move(QPoint p) { QTest::mouseMove(w->MyCanvas, p); }
    void Release(Qt::MouseButton b, QPoint p) { QTest::mouseRelease(w->MyCanvas, b, Qt::NoModifier, p); }
    const QImage& Bmp() { return w->ScreenBitmap->Image(); }
    const QImage& View() { return w->MyCanvas->Image(); }

private slots:
    void init() {
        m_fx = std::make_unique<WindowFixture>();
        w = &m_fx->Create();
        QVERIFY(m_fx->Show());
    }
    void cleanup() { m_fx.reset(); }

    void ellipseBox_data() {
        QTest::addColumn<QPoint>("anchor");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("box"); // x1, y1 as left/top, x2, y2 packed as width/height fields
        QTest::newRow("halves to even, down and up")
            << QPoint(100, 100) << QPoint(103, 105) << QRect(98, 98, 102, 102);
        QTest::newRow("odd anchor") << QPoint(101, 101) << QPoint(104, 106) << QRect(100, 98, 102, 104);
        QTest::newRow("pointer up-left swaps corners")
            << QPoint(100, 100) << QPoint(97, 95) << QRect(102, 102, 98, 98);
        QTest::newRow("whole numbers") << QPoint(200, 120) << QPoint(260, 150) << QRect(170, 105, 230, 135);
        QTest::newRow("half at zero") << QPoint(0, 0) << QPoint(1, 1) << QRect(0, 0, 0, 0);
        QTest::newRow("half at one") << QPoint(1, 1) << QPoint(2, 2) << QRect(0, 0, 2, 2);
    }
    void ellipseBox() {
        QFETCH(QPoint, anchor);
        QFETCH(QPoint, pointer);
        QFETCH(QRect, box);
        const EllipseBox e = DragEllipseBox(anchor.x(), anchor.y(), pointer.x(), pointer.y());
        QCOMPARE(e, (EllipseBox{box.x(), box.y(), box.width(), box.height()}));
    }

    void straightLinePreviewThenCommit() {
        w->SpinEdit1->setValue(3);
        Press(Qt::LeftButton, {100, 100});
        Move({300, 100});
        // Preview on the view only.
        QCOMPARE(View().pixel(200, 100), Rgb(clRed));
        QCOMPARE(Marked(Bmp(), Bmp().rect()), 0);
        Move({100, 300});
        QCOMPARE(View().pixel(200, 100), qRgb(255, 255, 255)); // the old preview is gone
        Release(Qt::LeftButton, {100, 200});
        QVERIFY(!w->PenDown);
        // Committed to the release point, with the width setting; the view keeps the last preview.
        QCOMPARE(Bmp().pixel(100, 150), Rgb(clRed));
        QCOMPARE(Bmp().pixel(101, 150), Rgb(clRed));
        QCOMPARE(Bmp().pixel(100, 250), qRgb(255, 255, 255));
        QCOMPARE(View().pixel(100, 250), Rgb(clRed));
        w->MyCanvasPaint();
        QCOMPARE(View().pixel(100, 250), qRgb(255, 255, 255));
        QCOMPARE(View().pixel(100, 150), Rgb(clRed));
    }

    void ellipseCentredOnAnchor() {
        QTest::mouseClick(w->ToolOval, Qt::LeftButton);
        w->SpinEdit1->setValue(1);
        Press(Qt::LeftButton, {400, 240});
        Move({500, 300});
        QCOMPARE(Marked(Bmp(), Bmp().rect()), 0);
        QVERIFY(Marked(View(), QRect(340, 200, 120, 80)) > 0);
        Release(Qt::LeftButton, {500, 300});
        // Box 350..450 x 210..270: the outline, an empty inside, nothing at the pointer.
        QVERIFY(Marked(Bmp(), QRect(348, 230, 5, 20)) > 0);
        QVERIFY(Marked(Bmp(), QRect(447, 230, 5, 20)) > 0);
        QVERIFY(Marked(Bmp(), QRect(390, 208, 20, 5)) > 0);
        QCOMPARE(Marked(Bmp(), QRect(370, 225, 60, 30)), 0);
        QCOMPARE(Marked(Bmp(), QRect(455, 275, 60, 40)), 0);
    }

    void freehandDrawsOnBoth() {
        QTest::mouseClick(w->ToolPencil, Qt::LeftButton);
        w->SpinEdit1->setValue(3);
        w->CreateScreenBitmap(); // a new picture starts with a 1-pixel pen
        Press(Qt::LeftButton, {50, 50});
        Move({150, 50});
        Move({150, 150});
        QCOMPARE(Bmp().pixel(100, 50), Rgb(clRed));
        QCOMPARE(Bmp().pixel(100, 51), qRgb(255, 255, 255)); // 1 pixel in the picture
        QCOMPARE(View().pixel(100, 51), Rgb(clRed));         // 3 on the view
        QCOMPARE(Bmp().pixel(150, 100), Rgb(clRed));
        Release(Qt::LeftButton, {150, 150});
        Move({300, 300});
        QCOMPARE(Bmp().pixel(200, 200), qRgb(255, 255, 255)); // no drawing once released
    }

    void textStamp() {
        w->BackGroundColor->SetButtonColor(RgbColor(0, 0, 200));
        w->LineColor->SetButtonColor(RgbColor(0, 128, 0));
        w->edtText->setText(QStringLiteral("S11 dip"));
        Press(Qt::RightButton, {200, 200});
        Release(Qt::RightButton, {200, 200});
        QCOMPARE(Bmp().pixel(201, 201), Rgb(RgbColor(0, 0, 200)));
        QCOMPARE(View().pixel(201, 201), Rgb(RgbColor(0, 0, 200)));
        QVERIFY(w->edtText->text().isEmpty());
        Canvas& c = w->ScreenBitmap->GetCanvas();
        QCOMPARE(c.FontColor(), clYellow);
        QCOMPARE(c.FontSize(), 12);
        QCOMPARE(c.BrushColor(), clRed); // restored to what start-up set, and solid
        QCOMPARE(c.BrushStyle(), bsSolid);
        // The stamp has yellow text on it somewhere.
        bool yellow = false;
        for (int x = 200; x < 260 && !yellow; ++x)
            for (int y = 200; y < 220 && !yellow; ++y)
                yellow = qRed(Bmp().pixel(x, y)) > 200 && qGreen(Bmp().pixel(x, y)) > 200;
        QVERIFY(yellow);
    }

    void rightClickDuringDragStampsAndItsReleaseCommits() {
        w->edtText->setText(QStringLiteral("X"));
        Press(Qt::LeftButton, {10, 10});
        Move({60, 10});
        Press(Qt::RightButton, {60, 60});
        QVERIFY(w->PenDown);
        Release(Qt::RightButton, {60, 60});
        QVERIFY(!w->PenDown);
        QCOMPARE(Bmp().pixel(35, 35), Rgb(clRed)); // line anchor -> right-button release point
        Release(Qt::LeftButton, {200, 10});
        QCOMPARE(Bmp().pixel(150, 10), qRgb(255, 255, 255));
    }

    void middleButtonDoesNothing() {
        Press(Qt::MiddleButton, {10, 10});
        QVERIFY(!w->PenDown);
        Move({100, 100});
        Release(Qt::MiddleButton, {100, 100});
        QCOMPARE(Marked(Bmp(), Bmp().rect()), 0);
        QCOMPARE(Marked(View(), View().rect()), 0);
    }

    void upscaleStretchesWhatTheViewShows() {
        QTest::mouseClick(w->rgHardware->Item(4), Qt::LeftButton);
        QCOMPARE(Bmp().size(), QSize(320, 240));
        w->ScreenBitmap->GetCanvas().SetPixel(0, 0, clBlack);
        w->ScreenBitmap->GetCanvas().SetPixel(319, 239, RgbColor(0, 0, 255));
        w->MyCanvasPaint();
        Press(Qt::LeftButton, {10, 120});
        Move({300, 120}); // a preview only the view shows
        w->Button1Click();
        QCOMPARE(Bmp().size(), QSize(800, 480));
        QCOMPARE(w->MyCanvas->size(), QSize(800, 480));
        QCOMPARE(w->Geo.ScreenWidth, 800);
        QCOMPARE(w->Geo.PixelCount, 76800);
        QCOMPARE(w->Geo.DumpSize, 153600);
        QCOMPARE(Bmp().pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(Bmp().pixel(1, 1), qRgb(0, 0, 0)); // 2.5 x 2 destination pixels each
        QCOMPARE(Bmp().pixel(3, 0), qRgb(255, 255, 255));
        QCOMPARE(Bmp().pixel(799, 479), qRgb(0, 0, 255));
        QCOMPARE(Bmp().pixel(400, 240), Rgb(clRed)); // the preview is baked in
        const QImage bmp(m_fx->Path(QStringLiteral("t.bmp")));
        QCOMPARE(bmp.size(), QSize(800, 480));
        QCOMPARE(bmp.convertToFormat(QImage::Format_RGB32), Bmp());
        QCOMPARE(w->ScreenBitmap->GetCanvas().PenWidth(), 1);
        QCOMPARE(w->ScreenBitmap->GetCanvas().BrushStyle(), bsSolid);
    }

    void upscaleWithUnwritableFolderKeepsPicture() {
        QTest::mouseClick(w->rgHardware->Item(2), Qt::LeftButton);
        w->ScreenBitmap->GetCanvas().Line(0, 0, 479, 319);
        w->MyCanvasPaint();
        QVERIFY(QDir().mkpath(m_fx->Path(QStringLiteral("t.bmp")))); // a folder in the way
        Guarded(w, [this] { w->Button1Click(); });
        QCOMPARE(m_fx->errors.size(), 1);
        QVERIFY(m_fx->errors.first().contains(QStringLiteral("t.bmp")));
        QCOMPARE(Bmp().size(), QSize(800, 480));
        QCOMPARE(w->MyCanvas->size(), QSize(800, 480));
        QCOMPARE(Bmp().pixel(400, 240), Rgb(clRed));
        QCOMPARE(View(), Bmp()); // the picture stays in view
    }
};

QTEST_MAIN(TestDrawing)
#include "tst_drawing.moc"
