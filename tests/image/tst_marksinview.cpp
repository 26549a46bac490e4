// SPDX-License-Identifier: GPL-3.0-or-later
// Marks as objects through the real window: moved, reshaped, labels edited; the new tools; the
// zoom, through which drawing and touch reach the picture's own pixels.
#include "image/marksinviewtest.h"
#include "image/textstamp.h"
#include "image/upscale.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>

namespace {
constexpr QRgb white = 0xFFFFFFFF;
} // namespace

class TestMarksInView : public MarksInViewTest {
    Q_OBJECT

private slots:
    void init() { QVERIFY(openWindow()); }
    void cleanup() { m_fx.reset(); }

    // Dragged by any part, a mark moves whole: the same pixels, elsewhere; one step.
    void dragMovesTheMark_data() {
        QTest::addColumn<QByteArray>("tool");
        QTest::addColumn<QPoint>("grip"); // a point the mark paints
        QTest::newRow("line") << QByteArray("lineToolButton") << QPoint(200, 150);
        QTest::newRow("rectangle") << QByteArray("rectangleToolButton") << QPoint(100, 150);
        QTest::newRow("ellipse") << QByteArray("ellipseToolButton") << QPoint(100, 50);
        QTest::newRow("marker") << QByteArray("markerToolButton") << QPoint(300, 200);
        QTest::newRow("highlighter") << QByteArray("highlighterToolButton") << QPoint(200, 150);
        QTest::newRow("label") << QByteArray() << QPoint(105, 105);
    }
    void dragMovesTheMark() {
        QFETCH(QByteArray, tool);
        QFETCH(QPoint, grip);
        if (tool.isEmpty()) {
            placeLabel(QStringLiteral("S11 dip"), {100, 100});
        } else {
            chooseTool(tool.constData());
            drag({100, 100}, {300, 200});
        }
        const QImage before = image();
        const QRect box = picture()->mark(0).bounds().intersected(before.rect());
        const QPoint offset(250, 130);
        drag(grip, grip + offset);
        QCOMPARE(steps(), 2);
        QImage expected = blankPicture(800, 480);
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                expected.setPixel(QPoint(x, y) + offset, before.pixel(x, y));
        QCOMPARE(image(), expected);
        QTest::keySequence(&m_fx->window(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(image(), before);
    }

    // A handle dragged reshapes the mark as if it had been drawn so. Drawn from (100, 100) to
    // (300, 200), then a handle dragged to (420, 330).
    void handleReshapes_data() {
        QTest::addColumn<QByteArray>("tool");
        QTest::addColumn<QPoint>("grip"); // where a click selects it
        QTest::addColumn<QPoint>("handle");
        QTest::addColumn<QPoint>("start"); // the mark drawn afresh from here to `end`
        QTest::addColumn<QPoint>("end");
        const QPoint to(420, 330);
        QTest::newRow("line end") << QByteArray("lineToolButton") << QPoint(200, 150) << QPoint(300, 200)
                                  << QPoint(100, 100) << to;
        QTest::newRow("arrow start, the head stays") << QByteArray("arrowToolButton") << QPoint(200, 150)
                                                     << QPoint(100, 100) << to << QPoint(300, 200);
        QTest::newRow("rectangle corner") << QByteArray("rectangleToolButton") << QPoint(100, 150)
                                          << QPoint(300, 200) << QPoint(100, 100) << to;
    }
    void handleReshapes() {
        QFETCH(QByteArray, tool);
        QFETCH(QPoint, grip);
        QFETCH(QPoint, handle);
        QFETCH(QPoint, start);
        QFETCH(QPoint, end);
        chooseTool(tool.constData());
        drag({100, 100}, {300, 200});
        click(grip);
        QCOMPARE(editor()->selected(), 0);
        drag(handle, {420, 330});
        QCOMPARE(steps(), 2);
        const QImage reshaped = image();
        QCOMPARE(madeAfresh([&] { drag(start, end); }), reshaped);
    }

    // A box's corner dragged across the opposite edge, in steps: the shape shown while
    // dragging is the one kept.
    void cornerAcrossTheOppositeEdgeKeepsWhatWasShown() {
        chooseTool("rectangleToolButton");
        drag({100, 100}, {300, 200});
        click({100, 150});
        QCOMPARE(editor()->selected(), 0);
        QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, {300, 200});
        QTest::mouseMove(view(), {50, 150});
        QTest::mouseMove(view(), {40, 160});
        QVERIFY(editor()->preview());
        const QRect shown = editor()->preview()->bounds();
        const QList<QPoint> handles = editor()->selectionHandles();
        QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, {40, 160});
        QCOMPARE(picture()->mark(0).bounds(), shown);
        QCOMPARE(picture()->mark(0).handles(), handles);
        QCOMPARE(madeAfresh([&] { drag({40, 100}, {100, 160}); }).copy(shown), image().copy(shown));
    }

    // Double-click a label to edit it in place: Shift+Enter breaks the line, Enter keeps it,
    // Escape gives up.
    void doubleClickEditsALabel_data() {
        QTest::addColumn<bool>("keep");
        QTest::newRow("Enter keeps") << true;
        QTest::newRow("Escape gives up") << false;
    }
    void doubleClickEditsALabel() {
        QFETCH(bool, keep);
        placeLabel(QStringLiteral("dip"), {100, 100});
        const QImage before = image();
        QTest::mouseDClick(view(), Qt::LeftButton, Qt::NoModifier, {104, 104});
        auto* box = view()->findChild<QPlainTextEdit*>(QStringLiteral("textMarkEditor"));
        QVERIFY(box);
        QTest::keyClicks(box, QStringLiteral("S11"));
        QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(box, QStringLiteral("at 1 GHz"));
        QTest::keyClick(box, keep ? Qt::Key_Return : Qt::Key_Escape);
        QTRY_VERIFY(!view()->findChild<QPlainTextEdit*>(QStringLiteral("textMarkEditor")));
        const auto& stamp = dynamic_cast<const TextStamp&>(picture()->mark(0));
        QCOMPARE(stamp.text(), keep ? QStringLiteral("S11\nat 1 GHz") : QStringLiteral("dip"));
        QCOMPARE(steps(), keep ? 2 : 1);
        if (!keep) {
            QCOMPARE(image(), before);
            return;
        }
        const QImage edited = image();
        QCOMPARE(madeAfresh([&] { placeLabel(QStringLiteral("S11\nat 1 GHz"), {100, 100}); }), edited);
    }

    // The label's box is open when the picture changes under it: what was typed is kept on
    // the label it was typed for, and the box goes.
    void openLabelEditKeptWhenThePictureChanges_data() {
        QTest::addColumn<QByteArray>("change");
        QTest::newRow("a capture") << QByteArray("capture");
        QTest::newRow("a file") << QByteArray("file");
        QTest::newRow("the zoom") << QByteArray("zoom");
    }
    void openLabelEditKeptWhenThePictureChanges() {
        QFETCH(QByteArray, change);
        placeLabel(QStringLiteral("dip"), {100, 100});
        QTest::mouseDClick(view(), Qt::LeftButton, Qt::NoModifier, {104, 104});
        QPointer<QPlainTextEdit> box = view()->findChild<QPlainTextEdit*>(QStringLiteral("textMarkEditor"));
        QVERIFY(box);
        QTest::keyClicks(box, QStringLiteral("S11"));
        if (change == "capture")
            editor()->takeInstrumentPicture(blankPicture(800, 480), false, false);
        else if (change == "file")
            editor()->takePicture(blankPicture(320, 240));
        else
            view()->setZoom(2);
        QVERIFY(!box || !box->isVisible());
        if (box) // a stray Enter changes nothing now
            QTest::keyClick(box, Qt::Key_Return);
        if (change != "zoom") {
            QCOMPARE(picture()->markCount(), 0);
            QTest::keySequence(&m_fx->window(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        }
        QCOMPARE(picture()->markCount(), 1);
        QCOMPARE(dynamic_cast<const TextStamp&>(picture()->mark(0)).text(), QStringLiteral("S11"));
        QCOMPARE(steps(), change == "zoom" ? 2 : 3); // the label, its edit (and the new picture)
    }

    void highlighterIsAWideTranslucentStroke() {
        chooseTool("highlighterToolButton");
        drag({100, 100}, {300, 100});
        const QRgb mid = image().pixel(200, 100);
        QVERIFY(mid != white && mid != qRgb(255, 0, 0));
        QCOMPARE(qRed(mid), 255); // white under red: only green and blue fall
        QVERIFY(qGreen(mid) > 100 && qGreen(mid) < 255);
        QCOMPARE(image().pixel(200, 105), mid); // 12 pixels wide at line width 1
        QCOMPARE(image().pixel(200, 115), white);
    }

    // The crop's box may start on a mark: it is cut, not moved.
    void cropCutsThePictureAndUndoes() {
        placeLabel(QStringLiteral("dip"), {95, 115});
        const QImage whole = image();
        chooseTool("cropToolButton");
        drag({100, 120}, {399, 319});
        QCOMPARE(image(), whole.copy(100, 120, 300, 200));
        QCOMPARE(view()->size(), QSize(300, 200));
        QTest::keySequence(&m_fx->window(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(image(), whole);
    }

    // Whole steps from 1x to 5x, always crisp; fit fills the room with whole steps where it can.
    void zoomSteps() {
        QGuiApplication::clipboard()->setImage(blankPicture(320, 240));
        QTest::keySequence(&m_fx->window(), QKeySequence(Qt::CTRL | Qt::Key_V));
        drag({10, 10}, {200, 100});
        trigger("zoomInAction");
        QCOMPARE(view()->zoom(), 2.0);
        QCOMPARE(view()->size(), QSize(640, 480));
        QCOMPARE(m_fx->shown(), stretchNearest(image(), 640, 480));
        for (int i = 0; i < 5; ++i)
            trigger("zoomInAction");
        QCOMPARE(view()->zoom(), 5.0);
        trigger("zoomOutAction");
        QCOMPARE(view()->zoom(), 4.0);
        trigger("zoomActualAction");
        QCOMPARE(view()->size(), QSize(320, 240));
        trigger("zoomFitAction");
        QCOMPARE(view()->zoom(), 2.0); // 2.5 wide would not fit in height
        QGuiApplication::clipboard()->setImage(blankPicture(1600, 960));
        QTest::keySequence(&m_fx->window(), QKeySequence(Qt::CTRL | Qt::Key_V));
        QVERIFY(view()->zoom() < 1); // fitting still: a large picture is shrunk to the room
        QVERIFY(view()->width() <= 802 && view()->height() <= 482);
        QWheelEvent wheel(QPointF(10, 10), view()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view(), &wheel);
        QCOMPARE(view()->zoom(), 1.0);
        QVERIFY(!view()->fitsWindow());
    }

    // The scroller takes the view's size, frame included, as a new picture or the zoom sets it.
    void scrollerFollowsTheView() {
        const auto* scroller = m_fx->child<QScrollArea>("viewScroller");
        trigger("zoomActualAction");
        QGuiApplication::clipboard()->setImage(blankPicture(100, 80));
        QTest::keySequence(&m_fx->window(), QKeySequence(Qt::CTRL | Qt::Key_V));
        QCOMPARE(view()->size(), QSize(100, 80));
        QCOMPARE(scroller->minimumSize(), QSize(104, 84));
        editor()->takeInstrumentPicture(blankPicture(150, 60), false, false);
        QCOMPARE(scroller->minimumSize(), QSize(154, 64));
        view()->setZoom(2);
        QCOMPARE(scroller->minimumSize(), QSize(304, 124));
    }

    // Drawn at 3x, a mark lands on the picture's own pixels, as drawn at 1x.
    void zoomedDrawingMapsToPicturePixels() {
        m_fx->child<QSpinBox>("lineWidthBox")->setValue(2);
        view()->setZoom(3);
        drag({300, 300}, {901, 452});
        QCOMPARE(steps(), 1);
        const QImage zoomed = image();
        view()->setZoom(1);
        QCOMPARE(madeAfresh([&] { drag({100, 100}, {300, 150}); }), zoomed);
    }

    // While Live the view is the instrument's touch screen, through the zoom and the enlarged
    // picture, and the tools rest.
    void zoomedTouchReachesTheInstrumentsPixel() {
        QImage screen(320, 240, QImage::Format_RGB32);
        screen.fill(Qt::darkBlue);
        editor()->takeInstrumentPicture(screen, true, true);
        editor()->startMirroring(true);
        QCOMPARE(picture()->size(), QSize(800, 480));
        view()->setZoom(2);
        QSignalSpy pressed(editor(), &Editor::touchPressed);
        QSignalSpy released(editor(), &Editor::touchReleased);
        QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, {800, 480});
        QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier,
                            {1700, 2000}); // outside: lifted at the edge
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(pressed.first().at(0).toPoint(), QPoint(160, 120));
        QCOMPARE(released.first().at(0).toPoint(), QPoint(319, 239));
        const int before = steps();
        drag({100, 100}, {400, 400});
        QCOMPARE(steps(), before);
        editor()->stopMirroring();
        drag({100, 100}, {400, 400});
        QCOMPARE(steps(), before + 1);
    }
};

QTEST_MAIN(TestMarksInView)
#include "tst_marksinview.moc"
