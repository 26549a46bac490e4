// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/hardwaregroup.h"
#include "app/ui/pictureactions.h"
#include "app/ui/screenview.h"
#include "image/picture.h"
#include "support/testutil.h"
#include "support/windowfixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QSpinBox>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

// Runs the picture editor through its real window: tools, keys, undo, clipboard, saving, opening,
// dropping and closing. Input goes in as mouse and key events, and the results are read from the
// picture, its history, the files on disk and the error and status texts. Dialogs block the call
// that opens them, so their answers have to be arranged before that call; ModalAnswers gives them
// from a timer that keeps firing inside the dialog's own event loop. Each test gets a new window
// whose save folder lies in the fixture's own directory.
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb red = 0xFFFF0000;
constexpr QRgb yellow = 0xFFFFFF00;

using Pixels = QList<QPoint>;

// Answers modal windows as they come up, one answer after the other. An answer looks at the
// modal window and returns whether it took it.
class ModalAnswers : public QObject {
public:
    using Answer = std::function<bool(QWidget*)>;
    // Answers are used strictly in order. Every 10 ms the current one is offered the active modal
    // window, and if it returns false it is offered again at the next tick, so a dialog that comes
    // up late is no problem. Once all are used, further dialogs stay unanswered. The object must
    // live until the last dialog has closed, as its timer dies with it.
    explicit ModalAnswers(std::initializer_list<Answer> answers) : m_answers(answers) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && m_taken < m_answers.size() && m_answers[m_taken](modal))
                ++m_taken;
        });
        m_timer.start(10);
    }
    // Tests compare this with the number of answers they expect to be used, which shows a question
    // that was not asked.
    int taken() const { return int(m_taken); }

private:
    QList<Answer> m_answers;
    qsizetype m_taken = 0;
    QTimer m_timer;
};

// Takes only a message box that has this button; other windows are left for a later tick. For
// QMessageBox::NoButton there is no button to find, so such an answer is never taken.
ModalAnswers::Answer answerWith(QMessageBox::StandardButton button) {
    return [button](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box || !box->button(button))
            return false;
        box->button(button)->click();
        return true;
    };
}

// An empty name cancels the dialog.
ModalAnswers::Answer choose(QFileDialog* dialog, const QString& name) {
    return [=](QWidget* modal) {
        // Another modal window, such as a question still open on top of the dialog, is not the one
        // to answer.
        if (modal != dialog)
            return false;
        if (name.isEmpty()) {
            dialog->reject();
            return true;
        }
        // selectFile() leaves the name box alone while it has the focus, as it may by now.
        dialog->selectFile(name);
        // This is the name box of Qt's own dialog. Where there is none, selectFile() alone has to
        // do.
        if (auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            nameBox->setText(name);
        // Queued: a question it asks runs its own loop, in which this timer must fire again.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection); // protected in QFileDialog
        // Reported as taken before accept() has run, so that the next answer is already current
        // when the dialog asks about replacing a file.
        return true;
    };
}

// The checksum PNG uses for its chunks, computed bit by bit from the lowest bit up. It starts with
// all bits set and is inverted at the end, as the format demands.
quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFF;
    for (char c : bytes) {
        crc ^= quint8(c);
        // Subtracting the lowest bit from 0 gives a mask: 1 becomes 0xFFFFFFFF and lets the
        // polynomial through, 0 stays 0 and leaves a plain shift.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

// A 16-bit PNG as another program puts it on the clipboard. A larger size than its pixels is
// written into the header only, as a huge file's header reads.
QByteArray sixteenBitPng(QSize size) {
    // Four 16-bit channels a pixel make Qt write a PNG of bit depth 16. The test that uses the
    // bytes checks this.
    QImage image(64, 48, QImage::Format_RGBX64);
    image.fill(QColor(0x12, 0x34, 0x56));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    QDataStream header(&png, QIODevice::ReadWrite);
    // The signature takes 8 bytes, the chunk's length 4 and its type 4, so the width is at byte 16
    // and the height at 20. QDataStream writes big-endian unless told otherwise, which is the
    // order PNG needs.
    header.device()->seek(16);
    header << quint32(size.width()) << quint32(size.height());
    // The checksum follows the header's 13 data bytes, 16 + 13 = 29, and covers the type and the
    // data: 17 bytes from byte 12. Without a new one, a reader would take the header for corrupt
    // and never get to judge the size.
    header.device()->seek(29);
    header << crc32(png.mid(12, 17));
    return png;
}

} // namespace

// The tests share nothing but m_fx, which init() makes anew for each function and data row. Keys
// go to the window, so they need it to be active; after a dialog has closed, tests therefore call
// PictureActions directly.
class TestEditor : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> m_fx;

    QWidget* view() { return m_fx->view(); }
    Picture* picture() { return m_fx->view()->picture(); }
    QImage image() { return m_fx->picture(); }
    void chooseTool(const char* button) {
        QTest::mouseClick(m_fx->child<QToolButton>(button), Qt::LeftButton);
    }
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(view(), (from + to) / 2);
        QTest::mouseMove(view(), to);
        QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, to);
    }
    // A drag of no length, so the view still gets a press, moves and a release.
    void click(QPoint at) { drag(at, at); }
    // Sent to the window rather than to the view, so they act as the window's shortcuts.
    void key(QKeySequence keys) { QTest::keySequence(&m_fx->window(), keys); }
    PictureActions* actions() { return m_fx->window().findChild<PictureActions*>(); }
    QImage blank(int width, int height, QColor color = Qt::white) {
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(color);
        return img;
    }

private slots:
    void init() {
        m_fx = std::make_unique<WindowFixture>();
        QVERIFY(QDir().mkpath(m_fx->path(QStringLiteral("pics"))));
        // The folder and the settings have to exist before create(), so that the new window starts
        // with pics as its folder. Quick saves then land there and can be counted.
        m_fx->writeIni("[Picture]\r\nFolder=" + m_fx->path(QStringLiteral("pics")).toUtf8() + "\r\n");
        m_fx->create();
        QVERIFY(m_fx->show());
        m_fx->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_fx->window()));
    }
    void cleanup() { m_fx.reset(); }

    // Press at (300, 200), drag, release at (400, 300) on a white picture with width 1 or 4.
    void newTools_data() {
        QTest::addColumn<QByteArray>("tool");
        QTest::addColumn<int>("width");
        QTest::addColumn<Pixels>("red");
        QTest::addColumn<Pixels>("untouched");
        // Both widths share the same points, so these must hold for a thin line and a thick one
        // alike.
        for (int width : {1, 4}) {
            // The shaft runs along x - y = 100. The points (391, 295) and (395, 291) lie on either
            // side of it, at 96 and 104, and so belong to the head. (405, 305) is on the same line
            // but past the tip, where a thick line must not stick out.
            QTest::addRow("arrow, width %d", width)
                << QByteArray("arrowToolButton") << width
                << Pixels{{300, 200}, {350, 250}, {399, 299}, {391, 295}, {395, 291}}
                << Pixels{{405, 305}, {300, 300}, {400, 200}};
            // Red corners and edges with an empty inside. The points 7 pixels outside the right
            // and top edges catch an outline that grows too far with the width.
            QTest::addRow("rectangle, width %d", width)
                << QByteArray("rectangleToolButton") << width
                << Pixels{{300, 200}, {400, 200}, {300, 300}, {400, 300}, {350, 200}, {400, 250}}
                << Pixels{{350, 250}, {310, 210}, {390, 290}, {407, 250}, {350, 193}};
            // The marker sits at the release point, not at the press. It is red 12 pixels from its
            // centre to the left, to the right and above, and has ended by 18 pixels below.
            QTest::addRow("numbered marker, width %d", width)
                << QByteArray("markerToolButton") << width << Pixels{{388, 300}, {412, 300}, {400, 288}}
                << Pixels{{300, 200}, {420, 300}, {400, 318}};
        }
    }
    void newTools() {
        QFETCH(QByteArray, tool);
        QFETCH(int, width);
        // This local hides the colour constant of the same name, which is why the constant is
        // written ::red below.
        QFETCH(Pixels, red);
        QFETCH(Pixels, untouched);
        chooseTool(tool.constData());
        m_fx->child<QSpinBox>("lineWidthBox")->setValue(width);
        QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, {300, 200});
        QTest::mouseMove(view(), {350, 230});
        QTest::mouseMove(view(), {400, 300});
        // Taken at the release point with the button still down: what is committed must equal it
        // in every pixel.
        const QImage preview = m_fx->shown();
        QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, {400, 300});
        QCOMPARE(image(), preview);
        for (QPoint p : red)
            QVERIFY2(image().pixel(p) == ::red, qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
        for (QPoint p : untouched)
            QVERIFY2(image().pixel(p) == white, qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
        QCOMPARE(picture()->history()->count(), 1);
    }

    void markerShowsItsNumberInTheTextColour() {
        chooseTool("markerToolButton");
        click({400, 240});
        bool digit = false;
        // The area searched lies within the marker around (400, 240). The match is exact, so it
        // takes a pixel in the pure text colour, not one blended with the red around it.
        for (int y = 228; y < 252; ++y)
            for (int x = 392; x < 408; ++x)
                digit = digit || image().pixel(x, y) == yellow;
        QVERIFY(digit);
    }

    void keysChooseToolsUnlessTheTextBoxHasFocus() {
        // The line tool comes last on purpose. Typing "a" into the text box afterwards must leave
        // it chosen, while a key taken as a shortcut would switch to the arrow.
        const struct {
            Qt::Key key;
            const char* button;
        } keys[] = {{Qt::Key_A, "arrowToolButton"},   {Qt::Key_R, "rectangleToolButton"},
                    {Qt::Key_N, "markerToolButton"},  {Qt::Key_F, "freehandToolButton"},
                    {Qt::Key_E, "ellipseToolButton"}, {Qt::Key_L, "lineToolButton"}};
        for (const auto& k : keys) {
            QTest::keyClick(&m_fx->window(), k.key);
            QVERIFY2(m_fx->child<QToolButton>(k.button)->isChecked(), k.button);
        }
        auto* label = m_fx->child<QLineEdit>("labelEdit");
        label->setFocus();
        QTest::keyClick(label, Qt::Key_A);
        QCOMPARE(label->text(), QStringLiteral("a"));
        QVERIFY(m_fx->child<QToolButton>("lineToolButton")->isChecked());
    }

    // Named by what they are; the tooltip, with its key, is the description.
    void everyControlIsNamed() {
        const QStringList expected = {QStringLiteral("Straight line"), QStringLiteral("Freehand line"),
                                      QStringLiteral("Ellipse"),       QStringLiteral("Arrow"),
                                      QStringLiteral("Rectangle"),     QStringLiteral("Numbered marker"),
                                      QStringLiteral("Highlighter"),   QStringLiteral("Crop")};
        QStringList names;
        for (auto* b : m_fx->child<QWidget>("drawingGroup")->findChildren<QToolButton*>()) {
            names << b->accessibleName();
            QVERIFY(b->toolTip().startsWith(b->accessibleName() + QStringLiteral(" (")));
        }
        // findChildren() lists the buttons in the order in which they were added to their parent,
        // so this fixes their order as well as their names.
        QCOMPARE(names, expected);
        for (const char* name : {"lineColorButton", "textColorButton", "textBackgroundButton", "lineWidthBox",
                                 "fontSizeBox", "copyButton", "saveButton", "lightBackgroundBox"}) {
            auto* w = m_fx->child<QWidget>(name);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
            QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(), name);
            // A screen reader gets the description, so it has to say what the tooltip tells
            // others.
            QVERIFY2(!w->toolTip().isEmpty() && w->accessibleDescription() == w->toolTip(), name);
        }
        QCOMPARE(m_fx->child<QWidget>("lineWidthBox")->accessibleName(), QStringLiteral("Line width"));
        QCOMPARE(m_fx->child<QWidget>("lineColorButton")->accessibleName(), QStringLiteral("Line colour"));
    }

    void undoAndRedoAcrossMixedSteps() {
        QList<QImage> states{image()};
        drag({10, 10}, {200, 100});
        states << image();
        m_fx->child<QLineEdit>("labelEdit")->setText(QStringLiteral("dip"));
        QTest::mouseClick(view(), Qt::RightButton, Qt::NoModifier, {300, 300});
        states << image();
        chooseTool("markerToolButton");
        click({500, 100});
        states << image();
        key(QKeySequence(Qt::CTRL | Qt::Key_I));
        states << image();
        // Neighbouring states must differ, or an undo that did nothing would pass the comparisons
        // below.
        for (int i = 1; i < states.size(); ++i)
            QVERIFY(states[i] != states[i - 1]);

        // States 0 to 4 are blank, line, label, marker and inverted. Four undos from state 4 walk
        // back through 3, 2, 1 and 0.
        for (int i = 3; i >= 0; --i) {
            key(QKeySequence(Qt::CTRL | Qt::Key_Z));
            QCOMPARE(image(), states[i]);
        }
        key(QKeySequence(Qt::CTRL | Qt::Key_Z)); // nothing left: quietly nothing
        QCOMPARE(image(), states[0]);
        QVERIFY(m_fx->errors.isEmpty());
        // Redo has two shortcuts, and each is used for one step here.
        key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        QCOMPARE(image(), states[1]);
        key(QKeySequence(Qt::CTRL | Qt::Key_Y));
        QCOMPARE(image(), states[2]);
        QCOMPARE(m_fx->shown(), states[2]);
    }

    // A new picture is one step: undo gives back the marked one, view size and all.
    void pasteAndOpenAreUndoable_data() {
        QTest::addColumn<bool>("open");
        QTest::newRow("paste") << false;
        QTest::newRow("open") << true;
    }
    void pasteAndOpenAreUndoable() {
        QFETCH(bool, open);
        drag({10, 10}, {200, 100});
        const QImage marked = image();
        // Deliberately not the size of the first picture, so that undo has to bring back the
        // view's size as well as the pixels.
        const QImage green = blank(640, 400, Qt::darkGreen);
        if (open) {
            const QString file = m_fx->path(QStringLiteral("green.png"));
            QVERIFY(green.save(file));
            // Arranged before the key, as the dialog it opens waits for its answer.
            AnswerFileDialog(m_fx->child<QFileDialog>("openPictureDialog"), file);
            key(QKeySequence(Qt::CTRL | Qt::Key_O));
        } else {
            QGuiApplication::clipboard()->setImage(green);
            key(QKeySequence(Qt::CTRL | Qt::Key_V));
        }
        QCOMPARE(image(), green);
        QVERIFY(m_fx->viewShowsPictureWhole());
        // The offscreen platform leaves a closed dialog active, so keys would not reach the window.
        actions()->undo();
        QCOMPARE(image(), marked);
        QCOMPARE(m_fx->shown(), marked);
        QCOMPARE(m_fx->view()->size(), QSize(800, 480));
        actions()->undo();
        // The second undo takes back the line, which shows that the new picture did not clear the
        // older steps.
        QCOMPARE(image(), blank(800, 480));
        actions()->redo();
        actions()->redo();
        QCOMPARE(image(), green);
    }

    // The same label may be placed twice without typing it again.
    void textBoxKeepsItsText() {
        auto* label = m_fx->child<QLineEdit>("labelEdit");
        label->setText(QStringLiteral("dip"));
        QTest::mouseClick(view(), Qt::RightButton, Qt::NoModifier, {100, 100});
        QCOMPARE(label->text(), QStringLiteral("dip"));
        const QImage once = image();
        QTest::mouseClick(view(), Qt::RightButton, Qt::NoModifier, {400, 300});
        QVERIFY(image() != once);
        // Equal pixels at both places mean that text, colours and size were all kept for the
        // second label.
        QCOMPARE(image().copy(400, 300, 60, 30), image().copy(100, 100, 60, 30));
        QCOMPARE(picture()->history()->count(), 2);
    }

    void markerNumbersRestartAndUndoTakesOneBack() {
        chooseTool("markerToolButton");
        click({100, 100});
        // A 60 x 60 cut around the marker, kept to recognise the number 1 again further down.
        const QImage first = image().copy(70, 70, 60, 60);
        click({300, 100});
        const QImage two = image();
        key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        // The count falls with the undo, so the next marker is number 2 again and not 3.
        QCOMPARE(picture()->markerCount(), 1);
        click({300, 100});
        QCOMPARE(image(), two); // the same number again
        QCOMPARE(picture()->markerCount(), 2);

        QGuiApplication::clipboard()->setImage(blank(800, 480));
        key(QKeySequence(Qt::CTRL | Qt::Key_V));
        // A new picture starts its numbering again, even though the old markers are still in the
        // history.
        QCOMPARE(picture()->markerCount(), 0);
        click({100, 100});
        QCOMPARE(image().copy(70, 70, 60, 60), first); // "1" again
    }

    void clipboardRoundTrip() {
        drag({10, 10}, {200, 100});
        QTest::mouseClick(m_fx->child<QAbstractButton>("copyButton"), Qt::LeftButton);
        const QImage copied = image();
        QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), copied);
        QVERIFY2(m_fx->statusText().contains(QStringLiteral("clipboard")), qPrintable(m_fx->statusText()));
        // A second line makes the picture differ from the copied one, so that the last paste has
        // something to change.
        drag({10, 300}, {600, 300});
        key(QKeySequence(Qt::CTRL | Qt::Key_C));
        key(QKeySequence(Qt::CTRL | Qt::Key_V));
        QVERIFY(image() != copied);
        QGuiApplication::clipboard()->setImage(copied);
        key(QKeySequence(Qt::CTRL | Qt::Key_V));
        QCOMPARE(image(), copied);
    }

    void pasteSizeLimit_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("taken");
        QTest::newRow("largest taken") << QSize(1920, 1200) << true;
        // Each side has its own limit. 1921 x 480 is refused though it has far fewer pixels than
        // 1920 x 1200.
        QTest::newRow("one pixel too wide") << QSize(1921, 480) << false;
        QTest::newRow("one pixel too tall") << QSize(800, 1201) << false;
    }
    void pasteSizeLimit() {
        QFETCH(QSize, size);
        QFETCH(bool, taken);
        drag({10, 10}, {200, 100});
        const QImage before = image();
        QGuiApplication::clipboard()->setImage(blank(size.width(), size.height(), Qt::blue));
        key(QKeySequence(Qt::CTRL | Qt::Key_V));
        // A refused paste leaves the old picture and its one step in place and reports a single
        // error that names the limit. One that fits reports nothing.
        QCOMPARE(image().size(), taken ? size : before.size());
        QCOMPARE(m_fx->errors.size(), taken ? 0 : 1);
        if (!taken) {
            QCOMPARE(image(), before);
            QCOMPARE(picture()->history()->count(), 1); // the history stays too
            QVERIFY2(m_fx->errors.first().contains(QStringLiteral("1920 x 1200")),
                     qPrintable(m_fx->errors.first()));
        } else {
            // It scrolls in the view, which stays in the window.
            QCOMPARE(m_fx->view()->size(), size);
            const QWidget* scroller = m_fx->child<QWidget>("viewScroller");
            QVERIFY(m_fx->window().rect().contains(m_fx->placeOf(scroller)));
        }
    }

    // Only the PNG file's bytes, as an image viewer offers them: a picture too large says so,
    // whatever its depth, before any attempt to decode it.
    void pastedPngFile_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("16-bit, 64 x 48") << QSize(64, 48);
        QTest::newRow("16-bit, 5000 x 5000") << QSize(5000, 5000);
    }
    void pastedPngFile() {
        QFETCH(QSize, size);
        const QByteArray png = sixteenBitPng(size);
        // Byte 24 comes right after the width and height. It guards the test itself: with a depth
        // of 8 the rows would not cover what their names say.
        QCOMPARE(png.at(24), char(16)); // the bit depth
        // On the heap, as the clipboard takes ownership of it.
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("image/png"), png);
        QGuiApplication::clipboard()->setMimeData(mime);
        drag({10, 10}, {200, 100});
        const QImage before = image();
        key(QKeySequence(Qt::CTRL | Qt::Key_V));
        if (size.width() <= 1920) {
            QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
            QCOMPARE(image().size(), size);
            // Each 16-bit channel comes back as the 8-bit value it was filled with.
            QCOMPARE(image().pixel(10, 10), qRgb(0x12, 0x34, 0x56));
            return;
        }
        // The file holds just 64 x 48 pixels, so the size in the message can only come from its
        // header.
        QCOMPARE(m_fx->errors.size(), 1);
        QVERIFY2(m_fx->errors.first().contains(QStringLiteral("5000 x 5000")),
                 qPrintable(m_fx->errors.first()));
        QCOMPARE(image(), before);
    }

    void saveAsAsksBeforeReplacing() {
        const QString target = m_fx->path(QStringLiteral("pics/old.png"));
        // Not a picture at all, so that even the slightest write to the file shows.
        QVERIFY(WriteWholeFile(target, "precious"));
        auto* dialog = m_fx->child<QFileDialog>("saveDialog");
        {
            // No: the dialog stays for another name, here cancelled.
            ModalAnswers answers{choose(dialog, target), answerWith(QMessageBox::No),
                                 choose(dialog, QString())};
            QTest::mouseClick(m_fx->child<QAbstractButton>("saveButton"), Qt::LeftButton);
            // The click returns after the dialog has closed, so the count is final here: the file
            // name, No, and the cancelled second round.
            QCOMPARE(answers.taken(), 3);
        }
        // Neither the refused replacement nor the cancelled dialog may have touched the file.
        QCOMPARE(ReadWholeFile(target), QByteArray("precious"));
        {
            ModalAnswers answers{choose(dialog, target), answerWith(QMessageBox::Yes)};
            QTest::mouseClick(m_fx->child<QAbstractButton>("saveButton"), Qt::LeftButton);
            QCOMPARE(answers.taken(), 2);
        }
        QCOMPARE(QImage(target).convertToFormat(QImage::Format_RGB32), image());
    }

    // Marks made since the picture last went out are the user's work: closing asks about them.
    void closingWithUnsavedMarks_data() {
        QTest::addColumn<QStringList>("done");
        QTest::addColumn<int>("answer"); // NoButton: no question
        QTest::addColumn<bool>("closes");
        using B = QMessageBox;
        QTest::newRow("nothing drawn") << QStringList() << int(B::NoButton) << true;
        QTest::newRow("marks, cancel") << QStringList{"draw"} << int(B::Cancel) << false;
        QTest::newRow("marks, discard") << QStringList{"draw"} << int(B::Discard) << true;
        QTest::newRow("marks, save") << QStringList{"draw"} << int(B::Save) << true;
        // The step "cancel save" does nothing while the steps run. It is looked up later and makes
        // the file dialog be cancelled, and then the window must stay open.
        QTest::newRow("marks, save cancelled") << QStringList{"draw", "cancel save"} << int(B::Save) << false;
        QTest::newRow("text, cancel") << QStringList{"text"} << int(B::Cancel) << false;
        QTest::newRow("marks copied") << QStringList{"draw", "copy"} << int(B::NoButton) << true;
        QTest::newRow("marks saved") << QStringList{"draw", "save"} << int(B::NoButton) << true;
        // With the mark undone there is nothing left to lose, so no question is expected.
        QTest::newRow("marks undone") << QStringList{"draw", "undo"} << int(B::NoButton) << true;
        QTest::newRow("more marks after a copy")
            << QStringList{"draw", "copy", "text"} << int(B::Discard) << true;
        QTest::newRow("a mark moved after a copy, cancel")
            << QStringList{"draw", "copy", "move"} << int(B::Cancel) << false;
        // Undo would bring the marked picture back: closing must not lose it unasked.
        QTest::newRow("marks under a pasted picture, cancel")
            << QStringList{"draw", "paste"} << int(B::Cancel) << false;
        // Saving covers the pasted picture alone. The marks beneath it are still in the history
        // and went out nowhere, so the question comes all the same.
        QTest::newRow("marks under a pasted picture that was saved, discard")
            << QStringList{"draw", "paste", "save"} << int(B::Discard) << true;
    }
    void closingWithUnsavedMarks() {
        QFETCH(QStringList, done);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        // Steps run in the order listed, each once per mention, and a name that matches none of
        // the branches is passed over.
        for (const QString& step : done) {
            if (step == QLatin1String("draw"))
                drag({10, 10}, {200, 100});
            if (step == QLatin1String("text")) {
                m_fx->child<QLineEdit>("labelEdit")->setText(QStringLiteral("dip"));
                QTest::mouseClick(view(), Qt::RightButton, Qt::NoModifier, {300, 300});
            }
            if (step == QLatin1String("copy"))
                key(QKeySequence(Qt::CTRL | Qt::Key_C));
            if (step == QLatin1String("move")) {
                // The line runs from (10, 10) to (200, 100), so its middle is (105, 55). A press
                // there takes hold of the mark instead of starting a new one, and the count stays
                // at 1.
                drag({105, 55}, {105, 300}); // by the line's middle
                QCOMPARE(picture()->markCount(), 1);
            }
            if (step == QLatin1String("save"))
                key(QKeySequence(Qt::CTRL | Qt::Key_S));
            if (step == QLatin1String("undo"))
                key(QKeySequence(Qt::CTRL | Qt::Key_Z));
            if (step == QLatin1String("paste")) {
                QImage pasted(320, 240, QImage::Format_RGB32);
                pasted.fill(Qt::darkGreen);
                QGuiApplication::clipboard()->setImage(pasted);
                key(QKeySequence(Qt::CTRL | Qt::Key_V));
                QCOMPARE(picture()->markCount(), 0);
            }
        }
        // Outside the folder that Ctrl+S saves to, so this file can come only from the dialog at
        // closing.
        const QString saved = m_fx->path(QStringLiteral("closing.png"));
        const bool saveCancelled = done.contains(QStringLiteral("cancel save"));
        // Both answers are always given but not always used. With Cancel or Discard no file dialog
        // follows, and with NoButton the first answer matches no box, so neither is taken.
        ModalAnswers answers{
            answerWith(QMessageBox::StandardButton(answer)),
            choose(m_fx->child<QFileDialog>("saveDialog"), saveCancelled ? QString() : saved)};
        QCOMPARE(m_fx->window().close(), closes);
        QCOMPARE(m_fx->window().isVisible(), !closes);
        // Save takes two answers, the question and the file dialog, even if the latter is
        // cancelled. Cancel and Discard take one.
        QCOMPARE(answers.taken(), answer == QMessageBox::NoButton ? 0 : answer == QMessageBox::Save ? 2 : 1);
        QCOMPARE(QFile::exists(saved), answer == QMessageBox::Save && !saveCancelled);
        QVERIFY(m_fx->errors.isEmpty());
    }

    void quickSaveTwiceGivesTwoFiles() {
        drag({10, 10}, {200, 100});
        key(QKeySequence(Qt::CTRL | Qt::Key_S));
        const QString firstStatus = m_fx->statusText();
        key(QKeySequence(Qt::CTRL | Qt::Key_S));
        const QDir pics(m_fx->path(QStringLiteral("pics")));
        const QStringList files = pics.entryList(QDir::Files);
        // The second save comes at once, so its name must differ from the first without relying on
        // time having passed.
        QCOMPARE(files.size(), 2);
        for (const QString& f : files) {
            QCOMPARE(QImageReader(pics.filePath(f)).format(), QByteArray("png"));
            QCOMPARE(QImage(pics.filePath(f)).convertToFormat(QImage::Format_RGB32), image());
        }
        const QString second = QDir::toNativeSeparators(pics.absoluteFilePath(files.constLast()));
        QVERIFY(firstStatus != m_fx->statusText());
        // The list is sorted by name, which need not be the order of saving, so either of the two
        // messages may name the last file.
        QVERIFY2(m_fx->statusText().endsWith(second) || firstStatus.endsWith(second), qPrintable(second));
    }

    void saveAsTakesTheFormatFromTheNameAndRemembersTheFolder() {
        const QString folder = m_fx->path(QStringLiteral("reports"));
        QVERIFY(QDir().mkpath(folder));
        AnswerFileDialog(m_fx->child<QFileDialog>("saveDialog"), folder + QStringLiteral("/shot.bmp"));
        key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        QCOMPARE(QImageReader(folder + QStringLiteral("/shot.bmp")).format(), QByteArray("bmp"));
        // The folder of the chosen name has to be in the settings file already, not just in
        // memory.
        QVERIFY2(m_fx->iniContent().contains("Folder=" + folder.toUtf8()), m_fx->iniContent().constData());
        // The offscreen platform leaves the closed dialog active, so the key would not reach the window.
        const QString quick = actions()->quickSave();
        // The quick save must follow to the remembered folder, where it makes the second file
        // beside shot.bmp.
        QCOMPARE(QFileInfo(quick).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    }

    void openedPictureKeepsTheHardwareChoice() {
        const QString file = m_fx->path(QStringLiteral("screen.jpg"));
        QVERIFY(blank(480, 320, Qt::black).save(file, "jpg"));
        // The opened picture is 480 x 320, and loading it must not move the hardware list away
        // from the entry chosen here.
        m_fx->selectModel(4);
        AnswerFileDialog(m_fx->child<QFileDialog>("openPictureDialog"), file);
        key(QKeySequence(Qt::CTRL | Qt::Key_O));
        QCOMPARE(image().size(), QSize(480, 320));
        // Plain black survives JPEG's lossy coding, so the comparison can be exact.
        QCOMPARE(qGray(image().pixel(240, 160)), 0);
        QCOMPARE(m_fx->child<HardwareGroup>("hardwareGroup")->list()->currentIndex(), 4);
    }

    void droppedFileOpensAndDragCarriesThePicture() {
        const QString file = m_fx->path(QStringLiteral("dropped.png"));
        QVERIFY(blank(320, 240, Qt::cyan).save(file, "png"));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        // The events only point to the MIME data, which therefore has to outlive them both.
        QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&m_fx->window(), &enter);
        // In a real drag the drop follows only if the enter event was accepted. Here both are sent
        // by hand, so this has to be checked separately.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(400, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&m_fx->window(), &drop);
        QCOMPARE(image(), blank(320, 240, Qt::cyan));

        drag({10, 10}, {200, 100});
        // The caller owns the data returned; a real drag would take it over.
        std::unique_ptr<QMimeData> out(actions()->dragData());
        QCOMPARE(qvariant_cast<QImage>(out->imageData()).convertToFormat(QImage::Format_RGB32), image());
        // The picture goes out in two forms, as an image and as a file, and both must include the
        // new mark.
        QCOMPARE(out->urls().size(), 1);
        QCOMPARE(QImage(out->urls().constFirst().toLocalFile()).convertToFormat(QImage::Format_RGB32),
                 image());
    }

    // Ctrl with the left button and the middle button are both kept from drawing, so neither may
    // leave a step in the history.
    void ctrlDragStartsNoMark() {
        QTest::mousePress(view(), Qt::LeftButton, Qt::ControlModifier, {10, 10});
        QTest::mouseRelease(view(), Qt::LeftButton, Qt::ControlModifier, {10, 10});
        QTest::mouseClick(view(), Qt::MiddleButton, Qt::NoModifier, {20, 20});
        QCOMPARE(picture()->history()->count(), 0);
    }

    void invertTwiceGivesTheOriginal() {
        drag({10, 10}, {200, 100});
        const QImage original = image();
        auto* box = m_fx->child<QCheckBox>("lightBackgroundBox");
        key(QKeySequence(Qt::CTRL | Qt::Key_I));
        QCOMPARE(image().pixel(105, 55), qRgb(0, 255, 255)); // the red line inverted with the rest
        QCOMPARE(image().pixel(500, 400), qRgb(0, 0, 0));
        QVERIFY(box->isChecked());
        // The box and the shortcut are two ways to the same step: the key has checked the box, and
        // the click now inverts the picture back.
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(image(), original);
        QVERIFY(!box->isChecked());
        // Undo goes back to the inverted picture, and the box has to follow although nobody
        // clicked it.
        key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QVERIFY(box->isChecked());
        QCOMPARE(image().pixel(500, 400), qRgb(0, 0, 0));
        // The line and two inversions make three steps. The undone one still counts, as it can be
        // redone.
        QCOMPARE(picture()->history()->count(), 3);
    }
};

QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
