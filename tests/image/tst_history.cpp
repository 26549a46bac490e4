// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/numberedmarkertool.h"
#include "image/picture.h"
#include "image/rectangletool.h"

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
    // Step n draws a small box of its own: every step changes the picture.
    static void paintSquare(Picture& picture, int n) {
        const QPoint corner((n % 40) * 20, (n / 40) * 20);
        RectangleTool box;
        DrawStyle style;
        style.lineWidth = 3;
        box.press(corner, style);
        box.release(corner + QPoint(9, 9));
        picture.commit(box);
    }

private slots:
    void oldestStepsAreDropped() {
        QVERIFY(PictureHistory::stepLimit >= 50);
        Picture picture;
        picture.setImage(blank());
        const int steps = PictureHistory::stepLimit + 15;
        QImage afterOldestKept;
        for (int n = 0; n < steps; ++n) {
            paintSquare(picture, n);
            if (n == steps - PictureHistory::stepLimit - 1)
                afterOldestKept = picture.image();
        }
        QCOMPARE(picture.history()->count(), PictureHistory::stepLimit);
        const QImage last = picture.image();
        while (picture.history()->canUndo())
            picture.history()->undo();
        QCOMPARE(picture.image(), afterOldestKept);
        while (picture.history()->canRedo())
            picture.history()->redo();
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
        for (int n = 0; n < PictureHistory::stepLimit; ++n)
            paintSquare(picture, n);
        QCOMPARE(picture.markerCount(), 3);
        while (picture.history()->canUndo())
            picture.history()->undo();
        QCOMPARE(picture.markerCount(), 3);
        marker.press(QPoint(500, 400), DrawStyle());
        QCOMPARE(marker.number(), 4);
    }

    // A step may hold two copies of a whole picture: the history stays within its memory bound
    // whatever the steps are, keeps the newest, and undo still walks back through what it kept.
    void historyIsBoundedByMemory_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("crops of a large picture") << false;
        QTest::newRow("new pictures") << true;
    }
    void historyIsBoundedByMemory() {
        QFETCH(bool, replace);
        Picture picture;
        // Each column its own colour, so that each crop by a column changes the corner pixel.
        QImage large(1920, 1200, QImage::Format_RGB32);
        for (int x = 0; x < large.width(); ++x)
            for (int y = 0; y < large.height(); ++y)
                large.setPixel(x, y, qRgb(x % 256, x / 256, 128));
        picture.setImage(large);
        QList<QRgb> states{picture.image().pixel(0, 0)};
        for (int n = 0; n < 12; ++n) {
            const QColor colour = QColor::fromHsv(n * 30, 255, 255);
            if (replace) {
                QImage next(1920, 1200, QImage::Format_RGB32);
                next.fill(colour);
                picture.replaceImage(next);
            } else {
                picture.crop(picture.pixels().rect().adjusted(1, 0, 0, 0));
            }
            states << picture.image().pixel(0, 0);
            QVERIFY2(picture.history()->bytes() <= PictureHistory::byteLimit,
                     qPrintable(QString::number(picture.history()->bytes())));
        }
        const int kept = picture.history()->count();
        QVERIFY(kept >= 1 && kept < 12);
        while (picture.history()->canUndo())
            picture.history()->undo();
        QCOMPARE(picture.image().pixel(0, 0), states[states.size() - 1 - kept]);
        picture.history()->redo();
        QCOMPARE(picture.image().pixel(0, 0), states[states.size() - kept]);
    }

    // A new picture is one step: undo gives back the one before with its marks and marker
    // count, redo the new one as live updates had left it.
    void newPictureIsOneStep() {
        Picture picture;
        picture.setImage(blank());
        NumberedMarkerTool marker(picture);
        marker.press(QPoint(100, 100), DrawStyle());
        picture.commit(marker);
        picture.invertColors();
        const QImage marked = picture.image();

        QImage screen(320, 240, QImage::Format_RGB32);
        screen.fill(Qt::darkBlue);
        picture.replaceImage(screen);
        QCOMPARE(picture.image(), screen);
        QCOMPARE(picture.markerCount(), 0);
        QVERIFY(!picture.isInverted());
        screen.fill(Qt::green);
        picture.updateFrom(screen, QRect(0, 0, 10, 10));
        const QImage updated = picture.image();
        QCOMPARE(updated.pixel(5, 5), QColor(Qt::green).rgb());
        QCOMPARE(picture.history()->count(), 3);

        picture.history()->undo();
        QCOMPARE(picture.image(), marked);
        QCOMPARE(picture.markerCount(), 1);
        QVERIFY(picture.isInverted());
        picture.history()->redo();
        QCOMPARE(picture.image(), updated);
    }

    // Which marks would be lost with the window: made on this picture since it last went out.
    void marksNotYetExported() {
        Picture picture;
        picture.setImage(blank());
        const auto history = picture.history();
        QVERIFY(!history->hasUnexportedMarks());
        picture.invertColors(); // not a mark of the user's
        QVERIFY(!history->hasUnexportedMarks());
        paintSquare(picture, 0);
        QVERIFY(history->hasUnexportedMarks());
        history->markExported();
        QVERIFY(!history->hasUnexportedMarks());
        history->undo(); // what went out had it: nothing is lost
        QVERIFY(!history->hasUnexportedMarks());
        paintSquare(picture, 1);
        QVERIFY(history->hasUnexportedMarks());
        // A new picture does not make the marks under it safe: undo would bring them back.
        using U = PictureHistory::Unexported;
        picture.replaceImage(blank());
        QCOMPARE(history->unexportedMarks(), U::OnEarlierPicture);
        history->markExported(); // the new picture went out, not the marked one
        QCOMPARE(history->unexportedMarks(), U::OnEarlierPicture);
        history->undo();
        QCOMPARE(history->unexportedMarks(), U::OnPicture);
        history->markExported();
        history->redo();
        QCOMPARE(history->unexportedMarks(), U::None);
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
        picture.history()->undo();
        QVERIFY(picture.isInverted());
        picture.setImage(blank());
        QVERIFY(!picture.isInverted());
    }
};

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
