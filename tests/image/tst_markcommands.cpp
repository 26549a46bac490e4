// SPDX-License-Identifier: GPL-3.0-or-later
// Each operation on a mark is one undo step: done, it gives the pixels a mark drawn that way
// from the start gives; undone, the pixels before; the instrument's pixels stay untouched.
#include "image/arrowtool.h"
#include "image/drawtool.h"
#include "image/ellipsetool.h"
#include "image/freehandtool.h"
#include "image/linetool.h"
#include "image/numberedmarkertool.h"
#include "image/picture.h"
#include "image/rectangletool.h"
#include "image/textstamp.h"

#include <QPainter>
#include <QTest>
#include <functional>

namespace {

QImage blank(QSize size = QSize(400, 300)) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(20, 30, 40)); // an instrument's dark screen
    return img;
}

DrawStyle styleOf(QColor line, int width, int fontSize = 12) {
    DrawStyle s;
    s.lineColor = line;
    s.lineWidth = width;
    s.fontSize = fontSize;
    return s;
}

// A mark of each kind, drawn from `a` to `b` (a text: at `a`).
std::unique_ptr<DrawTool> drawn(const QString& kind, const Picture& picture, QPoint a, QPoint b,
                                const DrawStyle& style, const QString& text = QStringLiteral("S11 dip")) {
    std::unique_ptr<DrawTool> tool;
    if (kind == QLatin1String("text"))
        return std::make_unique<TextStamp>(a, text, style);
    if (kind == QLatin1String("line"))
        tool = std::make_unique<LineTool>();
    else if (kind == QLatin1String("arrow"))
        tool = std::make_unique<ArrowTool>();
    else if (kind == QLatin1String("rectangle"))
        tool = std::make_unique<RectangleTool>();
    else if (kind == QLatin1String("ellipse"))
        tool = std::make_unique<EllipseTool>();
    else if (kind == QLatin1String("freehand"))
        tool = std::make_unique<FreehandTool>();
    else if (kind == QLatin1String("highlighter"))
        tool = std::make_unique<HighlighterTool>();
    else
        tool = std::make_unique<NumberedMarkerTool>(picture);
    tool->press(a, style);
    tool->move((a + b) / 2 + QPoint(0, 15)); // a bend for the strokes
    tool->release(b);
    return tool;
}

// The picture with these marks committed on a fresh blank.
QImage withMarks(const std::function<void(Picture&)>& draw) {
    Picture p;
    p.setImage(blank());
    draw(p);
    return p.image();
}

const QPoint from(120, 90), to(220, 160), offset(37, -21);

} // namespace

class TestMarkCommands : public QObject {
    Q_OBJECT

private slots:
    // Operations x mark kinds: the step, its undo and its redo.
    void operationIsOneStep_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("operation");
        const QStringList kinds = {"line",     "arrow",       "rectangle", "ellipse",
                                   "freehand", "highlighter", "marker",    "text"};
        for (const QString& kind : kinds)
            for (const char* op : {"add", "move", "restyle", "delete"})
                QTest::addRow("%s %s", op, qPrintable(kind)) << kind << QString::fromLatin1(op);
        for (const char* kind : {"line", "arrow"})
            QTest::addRow("reshape %s end", kind) << QString::fromLatin1(kind) << QStringLiteral("reshape");
        for (const char* kind : {"rectangle", "ellipse"})
            QTest::addRow("reshape %s corner", kind)
                << QString::fromLatin1(kind) << QStringLiteral("reshape");
        QTest::newRow("edit text") << QStringLiteral("text") << QStringLiteral("edit text");
    }
    void operationIsOneStep() {
        QFETCH(QString, kind);
        QFETCH(QString, operation);
        const DrawStyle red = styleOf(QColor(255, 0, 0), 3);
        const DrawStyle green = styleOf(QColor(0, 200, 0), 6, 16);
        Picture picture;
        picture.setImage(blank());
        const QImage pixels = picture.pixels();

        QImage before = picture.image();
        if (operation != QLatin1String("add"))
            picture.commit(*drawn(kind, picture, from, to, red));
        before = picture.image();
        const int steps = picture.history()->count();

        QImage expected;
        if (operation == QLatin1String("add")) {
            picture.commit(*drawn(kind, picture, from, to, red));
            expected = withMarks([&](Picture& p) { p.commit(*drawn(kind, p, from, to, red)); });
        } else if (operation == QLatin1String("move")) {
            picture.moveMark(0, offset);
            expected =
                withMarks([&](Picture& p) { p.commit(*drawn(kind, p, from + offset, to + offset, red)); });
        } else if (operation == QLatin1String("restyle")) {
            picture.restyleMark(0, green);
            expected = withMarks([&](Picture& p) { p.commit(*drawn(kind, p, from, to, green)); });
        } else if (operation == QLatin1String("delete")) {
            picture.removeMark(0);
            expected = blank();
        } else if (operation == QLatin1String("edit text")) {
            picture.setMarkText(0, QStringLiteral("two\nlines"));
            expected = withMarks([&](Picture& p) { p.commit(*drawn(kind, p, from, to, red, "two\nlines")); });
        } else if (kind == QLatin1String("line") || kind == QLatin1String("arrow")) {
            const QPoint end(300, 60);
            picture.reshapeMark(0, 1, end);
            expected = withMarks([&](Picture& p) {
                auto tool = drawn(kind, p, from, end, red);
                p.commit(*tool);
            });
        } else {
            // The top-left corner dragged; the bottom-right one stays where it was.
            const QPoint corner(60, 40);
            const QRect box = QRect(corner, picture.mark(0).handles().at(2)).normalized();
            picture.reshapeMark(0, 0, corner);
            if (kind == QLatin1String("rectangle")) {
                // As if dragged over that box from the start.
                expected = withMarks(
                    [&](Picture& p) { p.commit(*drawn(kind, p, box.topLeft(), box.bottomRight(), red)); });
            } else {
                expected = blank();
                QPainter p(&expected);
                p.setPen(linePen(red));
                p.drawEllipse(box);
            }
        }
        QCOMPARE(picture.history()->count(), steps + 1);
        QCOMPARE(picture.image(), expected);
        QCOMPARE(picture.pixels(), pixels); // the marks lie over the instrument's pixels
        picture.history()->undo();
        QCOMPARE(picture.image(), before);
        picture.history()->redo();
        QCOMPARE(picture.image(), expected);
        QVERIFY(picture.history()->bytes() < 64 * 1024); // a mark's step keeps no pixels
    }

    // Numbers count the markers in their order: a deleted one closes the gap, its undo opens it.
    void markersRenumber() {
        Picture picture;
        picture.setImage(blank());
        const DrawStyle red = styleOf(QColor(255, 0, 0), 1);
        const QList<QPoint> places = {{50, 50}, {150, 50}, {250, 50}};
        for (QPoint at : places)
            picture.commit(*drawn("marker", picture, at, at, red));
        const QImage three = picture.image();
        picture.removeMark(0);
        QCOMPARE(picture.markerCount(), 2);
        const QImage renumbered = withMarks([&](Picture& p) {
            for (QPoint at : places.mid(1))
                p.commit(*drawn("marker", p, at, at, red));
        });
        QCOMPARE(picture.image(), renumbered); // "1" and "2" where "2" and "3" were
        picture.history()->undo();
        QCOMPARE(picture.image(), three);
        picture.history()->undo(); // the third one's adding undone: two left, numbered as before
        QCOMPARE(picture.markerCount(), 2);
        picture.commit(*drawn("marker", picture, places[2], places[2], red));
        QCOMPARE(picture.image(), three);
    }

    // The marks inverted with the pixels give the flattened picture inverted.
    void invertInvertsMarksWithThePixels() {
        Picture picture;
        picture.setImage(blank());
        const DrawStyle red = styleOf(QColor(255, 0, 0), 4);
        for (const char* kind : {"line", "rectangle", "marker", "arrow"})
            picture.commit(*drawn(kind, picture, from, to + QPoint(40, 20), red));
        const QImage before = picture.image();
        QImage inverted = before;
        inverted.invertPixels();
        picture.invertColors();
        QVERIFY(picture.isInverted());
        QCOMPARE(picture.image(), inverted);
        picture.history()->undo();
        QCOMPARE(picture.image(), before);
        QVERIFY(!picture.isInverted());
    }

    // Cut to a rectangle, the picture is that part of what was saved before, marks crossing
    // the edge cut with it; undo gives the whole back, and marks still move afterwards.
    void cropCutsPixelsAndMarks() {
        Picture picture;
        picture.setImage(blank());
        const DrawStyle red = styleOf(QColor(255, 0, 0), 5);
        picture.commit(*drawn("rectangle", picture, {40, 40}, {200, 150}, red));
        picture.commit(*drawn("text", picture, {150, 120}, {}, red));
        const QImage whole = picture.image();
        const QRect area(100, 80, 160, 120);
        picture.crop(area);
        QCOMPARE(picture.size(), area.size());
        QCOMPARE(picture.image(), whole.copy(area));
        QCOMPARE(picture.history()->step(picture.history()->count() - 1)->kind(), HistoryStep::Kind::Mark);
        picture.history()->undo();
        QCOMPARE(picture.image(), whole);
        picture.history()->redo();
        picture.moveMark(1, {10, 0});
        picture.history()->undo();
        QCOMPARE(picture.image(), whole.copy(area));
        picture.crop(QRect(500, 500, 20, 20)); // outside: nothing to keep, no step
        QCOMPARE(picture.size(), area.size());
    }

    // The instrument's live updates go under the marks: the marks stay whole on top, inverted
    // pictures take the update inverted, and no step is made.
    void liveUpdatesGoUnderTheMarks() {
        Picture picture;
        picture.setImage(blank());
        const DrawStyle red = styleOf(QColor(255, 0, 0), 3);
        picture.commit(*drawn("line", picture, {0, 100}, {399, 100}, red));
        picture.invertColors();
        QImage screen = blank();
        screen.fill(QColor(200, 100, 0));
        picture.updateFrom(screen, QRect(0, 0, 400, 150));
        QCOMPARE(picture.history()->count(), 2);
        QCOMPARE(picture.pixels().pixel(50, 50), qRgb(55, 155, 255));
        QCOMPARE(picture.image().pixel(50, 50), qRgb(55, 155, 255));
        QCOMPARE(picture.image().pixel(50, 100), qRgb(0, 255, 255)); // the line, inverted, on top
        QCOMPARE(picture.pixels().pixel(50, 100), qRgb(55, 155, 255));
        QCOMPARE(picture.image().pixel(50, 200), blank().pixel(0, 0) ^ 0x00ffffff);
    }

    // Labels keep several lines; one line is the label as it always was.
    void textStampLines() {
        const DrawStyle style = styleOf(QColor(255, 0, 0), 1);
        const TextStamp one({10, 10}, QStringLiteral("dip"), style);
        const TextStamp two({10, 10}, QStringLiteral("dip\nat 1.2 GHz"), style);
        QCOMPARE(two.bounds().top(), one.bounds().top());
        QVERIFY(two.bounds().height() > one.bounds().height() * 3 / 2);
        QVERIFY(two.bounds().width() > one.bounds().width());
        Picture picture;
        picture.setImage(blank());
        picture.commit(two);
        // The first line is drawn where a one-line label draws it.
        const QImage first = withMarks([&](Picture& p) { p.commit(one); });
        QCOMPARE(picture.image().copy(one.bounds()), first.copy(one.bounds()));
    }

    // A click finds the mark it lands on, the topmost first, and only where it paints.
    void markAtFindsWhatIsPainted() {
        Picture picture;
        picture.setImage(blank());
        const DrawStyle red = styleOf(QColor(255, 0, 0), 1);
        picture.commit(*drawn("rectangle", picture, {50, 50}, {150, 150}, red));
        picture.commit(*drawn("line", picture, {50, 100}, {150, 100}, red));
        QCOMPARE(picture.markAt({50, 80}, 2), 0);   // the box's outline
        QCOMPARE(picture.markAt({100, 101}, 2), 1); // the line, over the box
        QCOMPARE(picture.markAt({100, 70}, 2), -1); // inside the outline: nothing there
        QCOMPARE(picture.markAt({300, 250}, 2), -1);
    }

    // A change to a mark after the picture went out is work that closing must ask about.
    void changedMarksAreUnexported_data() {
        QTest::addColumn<QString>("operation");
        for (const char* op : {"move", "restyle", "delete", "crop"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }
    void changedMarksAreUnexported() {
        QFETCH(QString, operation);
        Picture picture;
        picture.setImage(blank());
        picture.commit(*drawn("line", picture, from, to, styleOf(Qt::red, 1)));
        picture.history()->markExported();
        QVERIFY(!picture.history()->hasUnexportedMarks());
        if (operation == QLatin1String("move"))
            picture.moveMark(0, offset);
        else if (operation == QLatin1String("restyle"))
            picture.restyleMark(0, styleOf(Qt::blue, 2));
        else if (operation == QLatin1String("delete"))
            picture.removeMark(0);
        else
            picture.crop(QRect(10, 10, 300, 200));
        QVERIFY(picture.history()->hasUnexportedMarks());
        picture.history()->undo();
        QVERIFY(!picture.history()->hasUnexportedMarks());
    }
};

QTEST_MAIN(TestMarkCommands)
#include "tst_markcommands.moc"
