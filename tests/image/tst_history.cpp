/*
 * Drives a Picture through its own undo stack and compares whole images and marker counts. Each
 * test starts from a white 800x480 picture and adds steps through paintStep, commit or
 * invertColors. The same square painter supplies filler steps, so a test can push older steps past
 * historyLimit and then undo as far as the stack allows.
 */
#include "image/numberedmarkertool.h"
#include "image/picture.h"

#include <QPainter>
#include <QTest>

// The picture's history without a window: its bound and what it remembers past the bound.
class TestHistory : public QObject {
    Q_OBJECT

    static QImage blank() {
        QImage img(800, 480, QImage::Format_RGB32);
        img.fill(Qt::white);
        return img;
    }
    // Step n paints a small square of its own: every step changes the picture.
    static void paintSquare(Picture& picture, int n) {
        // Lays squares out on a 20-pixel grid, 40 to a row: n = 41 gives column 1, row 1, so the
        // square starts at (20, 20). Squares stay distinct and inside the image up to n = 959.
        const QRect square((n % 40) * 20, (n / 40) * 20, 10, 10);
        picture.paintStep(QStringLiteral("Draw"), square,
                          [&](QPainter& p) { p.fillRect(square, Qt::black); });
    }

private slots:
    void oldestStepsAreDropped() {
        QVERIFY(Picture::historyLimit >= 50);
        Picture picture;
        picture.setImage(blank());
        const int steps = Picture::historyLimit + 15;
        QImage afterOldestKept;
        for (int n = 0; n < steps; ++n) {
            paintSquare(picture, n);
            // With 15 steps over the limit, steps 0 to 14 get dropped, so the image after step 14
            // is as far back as undo can reach.
            if (n == steps - Picture::historyLimit - 1)
                afterOldestKept = picture.image();
        }
        QCOMPARE(picture.undoStack()->count(), Picture::historyLimit);
        const QImage last = picture.image();
        while (picture.undoStack()->canUndo())
            picture.undoStack()->undo();
        QCOMPARE(picture.image(), afterOldestKept);
        while (picture.undoStack()->canRedo())
            picture.undoStack()->redo();
        QCOMPARE(picture.image(), last);
    }

    // Markers placed before the oldest kept step still count once that step is dropped.
    void markerCountSurvivesDroppedSteps() {
        Picture picture;
        picture.setImage(blank());
        NumberedMarkerTool marker(picture);
        for (int i = 0; i < 3; ++i) {
            marker.press(QPoint(100 + 50 * i, 400), DrawStyle());
            QCOMPARE(marker.number(), i + 1);
            picture.commit(marker);
        }
        // Exactly historyLimit squares follow, which pushes all three marker steps off the stack.
        for (int n = 0; n < Picture::historyLimit; ++n)
            paintSquare(picture, n);
        QCOMPARE(picture.markerCount(), 3);
        while (picture.undoStack()->canUndo())
            picture.undoStack()->undo();
        QCOMPARE(picture.markerCount(), 3);
        marker.press(QPoint(500, 400), DrawStyle());
        QCOMPARE(marker.number(), 4);
    }

    void inversionFollowsUndo() {
        Picture picture;
        picture.setImage(blank());
        picture.invertColors();
        QVERIFY(picture.isInverted());
        QCOMPARE(picture.image().pixel(0, 0), qRgb(0, 0, 0));
        paintSquare(picture, 0);
        picture.invertColors();
        QVERIFY(!picture.isInverted());
        picture.undoStack()->undo();
        QVERIFY(picture.isInverted());
        // A new image starts uninverted, even though the picture was inverted just before.
        picture.setImage(blank());
        QVERIFY(!picture.isInverted());
    }
};

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
