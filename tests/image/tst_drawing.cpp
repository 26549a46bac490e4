// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/colorbutton.h"
#include "app/ui/screenview.h"
#include "image/ellipsetool.h"
#include "image/picture.h"
#include "image/upscale.h"
#include "support/windowfixture.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

// Drives the view of a real window with mouse events and checks the pixels that come out of it.
// Two images matter: picture() is what has been committed, and shown() is what the view displays,
// including the preview of a mark still being dragged. A press sets the anchor, moves change only
// the preview, and the release commits one step to the picture's history. The remaining tests
// check the geometry of the ellipse box, the nearest-pixel stretch, and that the view stops
// repainting once it has settled.
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb red = 0xFFFF0000;

// Pixels of a picture that are not white.
int marked(const QImage& img, const QRect& area) {
    // QRect's bottom() and right() are the last row and column inside it, so both loops include
    // them. The area must lie inside the image, as pixel() has no defined result outside it.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += img.pixel(x, y) != white;
    return n;
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    // The widget must outlive the test's use of the counter, but needs no clean-up: Qt drops an
    // event filter when the filter object is destroyed.
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        count += e->type() == QEvent::Paint;
        // False passes the event on. With true the widget would never get to paint, and the
        // counter would change what it measures.
        return false;
    }
};

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so each starts
// with a new window, a white picture and an empty history, and no tool or line width carries over.
class TestDrawing : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> m_fx;

    // Mouse positions are in the view's own coordinates. The tests use the same numbers as picture
    // pixels, as the view shows the picture one to one.
    QWidget* view() { return m_fx->view(); }
    void press(Qt::MouseButton b, QPoint p) { QTest::mousePress(view(), b, Qt::NoModifier, p); }
    void move(QPoint p) { QTest::mouseMove(view(), p); }
    void release(Qt::MouseButton b, QPoint p) { QTest::mouseRelease(view(), b, Qt::NoModifier, p); }
    QImage picture() { return m_fx->picture(); }
    QImage shown() { return m_fx->shown(); }
    void chooseTool(const char* button) {
        QTest::mouseClick(m_fx->child<QToolButton>(button), Qt::LeftButton);
    }
    void setLineWidth(int width) { m_fx->child<QSpinBox>("lineWidthBox")->setValue(width); }

private slots:
    void init() {
        m_fx = std::make_unique<WindowFixture>();
        m_fx->create();
        QVERIFY(m_fx->show());
    }
    void cleanup() { m_fx.reset(); }

    void ellipseBox_data() {
        QTest::addColumn<QPoint>("anchor");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("box");
        // The box is centred on the anchor and reaches half the drag to each side. Here the halves
        // are 1.5 and 2.5, so x runs from 98.5 to 101.5 and y from 97.5 to 102.5. Rounding halves
        // to the even number gives 98..102 for both.
        QTest::newRow("halves to even, down and up")
            << QPoint(100, 100) << QPoint(103, 105) << QRect(QPoint(98, 98), QPoint(102, 102));
        // The same drag from an odd anchor rounds the other way: x 99.5..102.5 becomes 100..102,
        // and y 98.5..103.5 becomes 98..104.
        QTest::newRow("odd anchor") << QPoint(101, 101) << QPoint(104, 106)
                                    << QRect(QPoint(100, 98), QPoint(102, 104));
        QTest::newRow("pointer up-left")
            << QPoint(100, 100) << QPoint(97, 95) << QRect(QPoint(98, 98), QPoint(102, 102));
        QTest::newRow("whole numbers")
            << QPoint(200, 120) << QPoint(260, 150) << QRect(QPoint(170, 105), QPoint(230, 135));
        // Around 0 the edges are -0.5 and 0.5, and both round to 0. Around 1, in the next row, 0.5
        // goes to 0 and 1.5 to 2, so an equally long drag gives a wider box.
        QTest::newRow("half at zero") << QPoint(0, 0) << QPoint(1, 1) << QRect(QPoint(0, 0), QPoint(0, 0));
        QTest::newRow("half at one") << QPoint(1, 1) << QPoint(2, 2) << QRect(QPoint(0, 0), QPoint(2, 2));
    }
    void ellipseBox() {
        QFETCH(QPoint, anchor);
        QFETCH(QPoint, pointer);
        QFETCH(QRect, box);
        QCOMPARE(dragEllipseBox(anchor, pointer), box);
    }

    // What the view showed last before the release is what the picture keeps, for every tool.
    void commitEqualsLastPreview_data() {
        QTest::addColumn<QByteArray>("tool");
        QTest::addColumn<int>("width");
        for (const char* tool : {"lineToolButton", "freehandToolButton", "ellipseToolButton"})
            for (int width : {1, 4})
                QTest::addRow("%s, width %d", tool, width) << QByteArray(tool) << width;
    }
    void commitEqualsLastPreview() {
        QFETCH(QByteArray, tool);
        QFETCH(int, width);
        chooseTool(tool.constData());
        setLineWidth(width);
        press(Qt::LeftButton, {300, 200});
        move({350, 230});
        move({420, 180});
        move({400, 300});
        // Taken while the button is still down and at the very point of the later release, so that
        // the two images can be compared pixel by pixel.
        const QImage preview = shown();
        QCOMPARE(marked(picture(), picture().rect()), 0); // a preview never touches the picture
        QVERIFY(marked(preview, preview.rect()) > 0);
        release(Qt::LeftButton, {400, 300});
        QCOMPARE(picture(), preview);
        QCOMPARE(shown(), preview);
    }

    void eachCommitIsOneUndoStep() {
        Picture* p = m_fx->view()->picture();
        const QImage blank = picture();
        QCOMPARE(p->history()->count(), 0);
        press(Qt::LeftButton, {10, 10});
        move({100, 100});
        release(Qt::LeftButton, {100, 100});
        QCOMPARE(p->history()->count(), 1);
        m_fx->child<QLineEdit>("labelEdit")->setText(QStringLiteral("A"));
        press(Qt::RightButton, {200, 200});
        release(Qt::RightButton, {200, 200});
        QCOMPARE(p->history()->count(), 2);
        // Two undos for a line and a label must bring back the blank picture, in the view as well
        // as in the picture itself.
        p->history()->undo();
        p->history()->undo();
        QCOMPARE(picture(), blank);
        QCOMPARE(shown(), blank);
    }

    void straightLineCommitsToTheReleasePoint() {
        setLineWidth(3);
        press(Qt::LeftButton, {100, 100});
        move({300, 100});
        QCOMPARE(shown().pixel(200, 100), red);
        move({100, 300});
        QCOMPARE(shown().pixel(200, 100), white); // the old preview is gone
        // The release is at y 200 though the last move went to 300: the line must end where the
        // button came up, so y 150 is red and y 250 stays white.
        release(Qt::LeftButton, {100, 200});
        QCOMPARE(picture().pixel(100, 150), red);
        // The column beside the line is red because the width is 3.
        QCOMPARE(picture().pixel(101, 150), red);
        QCOMPARE(picture().pixel(100, 250), white);
        QCOMPARE(shown().pixel(100, 250), white); // no preview left behind
    }

    void ellipseCentredOnAnchor() {
        chooseTool("ellipseToolButton");
        press(Qt::LeftButton, {400, 240});
        move({500, 300});
        release(Qt::LeftButton, {500, 300});
        // Box 350..450 x 210..270: the outline, an empty inside, nothing at the pointer.
        QVERIFY(marked(picture(), QRect(348, 230, 5, 20)) > 0);
        QVERIFY(marked(picture(), QRect(447, 230, 5, 20)) > 0);
        QVERIFY(marked(picture(), QRect(390, 208, 20, 5)) > 0);
        // Columns 370..429 and rows 225..254 lie well inside the outline, so a filled ellipse
        // would fail here.
        QCOMPARE(marked(picture(), QRect(370, 225, 60, 30)), 0);
        QCOMPARE(marked(picture(), QRect(455, 275, 60, 40)), 0);
    }

    void freehandKeepsTheLineWidth() {
        chooseTool("freehandToolButton");
        setLineWidth(3);
        press(Qt::LeftButton, {50, 50});
        move({150, 50});
        move({150, 150});
        release(Qt::LeftButton, {150, 150});
        QCOMPARE(picture().pixel(100, 50), red);
        QCOMPARE(picture().pixel(100, 51), red); // as wide in the picture as on screen
        QCOMPARE(picture().pixel(150, 100), red);
        move({300, 300});
        QCOMPARE(picture().pixel(200, 200), white); // no drawing once released
    }

    void textStamp() {
        m_fx->child<ColorButton>("textBackgroundButton")->setColor(QColor(0, 0, 200));
        m_fx->child<QLineEdit>("labelEdit")->setText(QStringLiteral("S11 dip"));
        press(Qt::RightButton, {200, 200});
        release(Qt::RightButton, {200, 200});
        // The label's box starts at the click point, so one pixel in from there is background
        // colour.
        QCOMPARE(picture().pixel(201, 201), qRgb(0, 0, 200));
        QCOMPARE(shown(), picture());
        QCOMPARE(m_fx->child<QLineEdit>("labelEdit")->text(), QStringLiteral("S11 dip")); // for the next one
        bool yellow = false;
        for (int x = 200; x < 260 && !yellow; ++x)
            for (int y = 200; y < 220 && !yellow; ++y)
                yellow = qRed(picture().pixel(x, y)) > 200 && qGreen(picture().pixel(x, y)) > 200;
        QVERIFY(yellow);
    }

    void rightClickDuringDragStampsAndItsReleaseCommits() {
        m_fx->child<QLineEdit>("labelEdit")->setText(QStringLiteral("X"));
        press(Qt::LeftButton, {10, 10});
        move({60, 10});
        press(Qt::RightButton, {60, 60});
        release(Qt::RightButton, {60, 60});
        // The line runs from (10, 10) to (60, 60) and so passes through (35, 35).
        QCOMPARE(picture().pixel(35, 35), red); // line anchor -> right-button release point
        // The drag is already over, so this release must not add a second line along y 10.
        release(Qt::LeftButton, {200, 10});
        QCOMPARE(picture().pixel(150, 10), white);
    }

    void middleButtonDoesNothing() {
        press(Qt::MiddleButton, {10, 10});
        move({100, 100});
        release(Qt::MiddleButton, {100, 100});
        QCOMPARE(marked(picture(), picture().rect()), 0);
        QCOMPARE(marked(shown(), shown().rect()), 0);
    }

    // A repaint the view did not start itself once set off paints without end.
    void repaintsStop_data() {
        QTest::addColumn<bool>("hideAndShow");
        QTest::newRow("window hidden and shown") << true;
        QTest::newRow("plain update of the view") << false;
    }
    void repaintsStop() {
        QFETCH(bool, hideAndShow);
        PaintCounter counter(view());
        if (hideAndShow) {
            m_fx->window().hide();
            m_fx->window().show();
            QVERIFY(QTest::qWaitForWindowExposed(&m_fx->window()));
        } else {
            view()->update();
        }
        // The first wait lets the paints that were asked for arrive. The second must then see no
        // more of them, while a view that repaints itself would keep raising the count.
        QTest::qWait(200);
        QVERIFY(counter.count >= 1);
        const int settled = counter.count;
        QTest::qWait(300);
        QCOMPARE(counter.count, settled);
    }

    void stretchNearestPicksOneSourcePixel() {
        QImage small(320, 240, QImage::Format_RGB32);
        small.fill(Qt::white);
        small.setPixel(0, 0, qRgb(0, 0, 0));
        small.setPixel(319, 239, qRgb(0, 0, 255));
        const QImage big = stretchNearest(small, 800, 480);
        QCOMPARE(big.size(), QSize(800, 480));
        QCOMPARE(big.pixel(0, 0), qRgb(0, 0, 0));
        // Pixel (1, 1) still falls on source pixel (0, 0), while column 3 maps to 3 / 2.5 = 1.2,
        // which is source column 1 and white.
        QCOMPARE(big.pixel(1, 1), qRgb(0, 0, 0)); // 2.5 x 2 destination pixels each
        QCOMPARE(big.pixel(3, 0), white);
        QCOMPARE(big.pixel(799, 479), qRgb(0, 0, 255));
    }
};

QTEST_MAIN(TestDrawing)
#include "tst_drawing.moc"
