// SPDX-License-Identifier: GPL-3.0-or-later
// The selection through the real window: what a click takes, what it shows, and what Delete,
// Escape, undo and the style controls do with it.
#include "image/drawtool.h"
#include "image/marksinviewtest.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QSpinBox>

class TestSelection : public MarksInViewTest {
    Q_OBJECT

private slots:
    void init() { QVERIFY(openWindow()); }
    void cleanup() { m_fx.reset(); }

    // Handles show on the screen only: the kept, copied picture has none; Escape hides them.
    void selectionShowsOnScreenOnly() {
        drag({100, 100}, {300, 200});
        const QImage drawn = image();
        click({200, 150});
        QCOMPARE(editor()->selected(), 0);
        QCOMPARE(image(), drawn);
        QCOMPARE(steps(), 1); // a click on a mark makes nothing
        QVERIFY(m_fx->shown() != drawn);
        QCOMPARE(m_fx->shown().pixel(100, 100), qRgb(255, 255, 255)); // a handle's white square
        QTest::keySequence(&m_fx->window(), QKeySequence(Qt::CTRL | Qt::Key_C));
        QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), drawn);
        QTest::keyClick(view(), Qt::Key_Escape);
        QCOMPARE(editor()->selected(), -1);
        QCOMPARE(m_fx->shown(), drawn);
    }

    // The selection is the mark, wherever undo and redo put it: A deleted, B selected, A back
    // before B, and B is still the one selected; moved, and the move undone, still B.
    void selectionFollowsTheMark() {
        drag({100, 100}, {300, 200}); // A
        chooseTool("rectangleToolButton");
        drag({400, 300}, {600, 400}); // B
        const QRect b = picture()->mark(1).bounds();
        click({200, 150});
        QCOMPARE(editor()->selected(), 0);
        QTest::keyClick(view(), Qt::Key_Delete);
        click({400, 350});
        QCOMPARE(editor()->selected(), 0);
        QTest::keySequence(&m_fx->window(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(picture()->markCount(), 2);
        QCOMPARE(editor()->selected(), 1);
        QCOMPARE(editor()->selectionBounds(), b);
        drag({400, 350}, {420, 360});
        QCOMPARE(editor()->selected(), 1);
        QCOMPARE(editor()->selectionBounds(), b.translated(20, 10));
        QTest::keySequence(&m_fx->window(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(editor()->selected(), 1);
        QCOMPARE(editor()->selectionBounds(), b);
        QTest::keySequence(&m_fx->window(), QKeySequence(Qt::CTRL | Qt::Key_Z)); // B goes
        QCOMPARE(picture()->markCount(), 1);
        QCOMPARE(editor()->selected(), -1);
    }

    void deleteRemovesTheSelectedMark() {
        drag({100, 100}, {300, 200});
        const QImage line = image();
        chooseTool("markerToolButton");
        click({500, 300});
        click({500, 300});
        QCOMPARE(editor()->selected(), 1);
        QTest::keyClick(view(), Qt::Key_Delete);
        QCOMPARE(image(), line);
        QCOMPARE(steps(), 3);
        QTest::keySequence(&m_fx->window(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(picture()->markerCount(), 1);
        QVERIFY(image() != line);
    }

    // Esc cancels a capture under way even while a mark is selected; with none under way it
    // deselects; a drag under way it cancels first, whatever else runs.
    void escapeWithASelection_data() {
        QTest::addColumn<bool>("capturing");
        QTest::addColumn<bool>("dragging");
        QTest::newRow("no capture: deselects") << false << false;
        QTest::newRow("a capture: cancels it") << true << false;
        QTest::newRow("a drag: cancels it") << true << true;
    }
    void escapeWithASelection() {
        QFETCH(bool, capturing);
        QFETCH(bool, dragging);
        QAction* cancel = nullptr;
        for (QAction* action : m_fx->window().findChildren<QAction*>())
            if (action->text() == QStringLiteral("Cancel the capture"))
                cancel = action;
        QVERIFY(cancel);
        QSignalSpy cancelled(cancel, &QAction::triggered);
        // As the window has it while a capture is under way.
        cancel->setEnabled(capturing);
        drag({100, 100}, {300, 200});
        click({200, 150});
        QCOMPARE(editor()->selected(), 0);
        if (dragging) {
            QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, {200, 150});
            QTest::mouseMove(view(), {250, 200});
            QVERIFY(editor()->preview());
        }
        QTest::keyClick(view(), Qt::Key_Escape);
        QCOMPARE(cancelled.size(), capturing && !dragging ? 1 : 0);
        QCOMPARE(editor()->selected(), capturing ? 0 : -1);
        QVERIFY(!editor()->preview());
        if (dragging)
            QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, {250, 200});
        QCOMPARE(steps(), 1);
    }

    // The controls show the selected mark's style and restyle it, only in what they set.
    void controlsRestyleTheSelection() {
        chooseTool("rectangleToolButton");
        m_fx->child<QSpinBox>("lineWidthBox")->setValue(3);
        drag({100, 100}, {300, 200});
        m_fx->child<QSpinBox>("lineWidthBox")->setValue(1);
        click({100, 150});
        QCOMPARE(m_fx->child<QSpinBox>("lineWidthBox")->value(), 3);
        QCOMPARE(steps(), 1);
        m_fx->child<QSpinBox>("lineWidthBox")->setValue(5);
        QCOMPARE(steps(), 2);
        QCOMPARE(picture()->mark(0).style().lineWidth, 5);
        QCOMPARE(picture()->mark(0).style().lineColor, QColor(255, 0, 0));
        const QImage restyled = image();
        QTest::keyClick(view(), Qt::Key_Escape);
        QCOMPARE(madeAfresh([&] { drag({100, 100}, {300, 200}); }), restyled);
    }

    // A click a few screen pixels off a thin line still takes it, the same few at any zoom.
    void clickNearALineSelectsIt_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("off"); // picture pixels below the line
        QTest::addColumn<bool>("taken");
        QTest::newRow("1x, 4 off") << 1 << 4 << true;
        QTest::newRow("1x, 5 off") << 1 << 5 << false;
        QTest::newRow("2x, 2 off") << 2 << 2 << true;
        QTest::newRow("2x, 3 off") << 2 << 3 << false;
    }
    void clickNearALineSelectsIt() {
        QFETCH(int, zoom);
        QFETCH(int, off);
        QFETCH(bool, taken);
        drag({100, 100}, {300, 100});
        view()->setZoom(zoom);
        click(QPoint(200, 100 + off) * zoom);
        QCOMPARE(editor()->selected(), taken ? 0 : -1);
        QCOMPARE(steps(), taken ? 1 : 2); // missed, the click is a dot of its own
    }
};

QTEST_MAIN(TestSelection)
#include "tst_selection.moc"
