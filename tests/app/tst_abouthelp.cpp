#include "app/ui/aboutwindow.h"
#include "app/ui/helpwindow.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QtEndian>
#include <QtTest>

namespace {

// Bits per pixel as the PNG header states them; QImage widens 24-bit files to 32 bits when loading.
int PngBitsPerPixel(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = file.read(26);
    if (head.size() < 26 || !head.startsWith("\x89PNG"))
        return -1;
    const int bitDepth = quint8(head[24]);
    switch (quint8(head[25])) {
    case 0:
        return bitDepth; // grey
    case 2:
        return 3 * bitDepth; // RGB
    case 4:
        return 2 * bitDepth; // grey + alpha
    case 6:
        return 4 * bitDepth; // RGBA
    default:
        return bitDepth; // palette
    }
}

QLabel* LabelWithText(const QWidget& window, const QString& text) {
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

} // namespace

class TestAboutHelp : public QObject {
    Q_OBJECT

private slots:
    void windowFrame_data();
    void windowFrame();
    void aboutText();
    void helpLabels_data();
    void helpLabels();
    void helpNotes();
    void helpPictures_data();
    void helpPictures();
    void centredOverOwner();
    void iconsLoad_data();
    void iconsLoad();
};

void TestAboutHelp::windowFrame_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("client");
    QTest::newRow("about") << "about"
                           << "About......" << QSize(370, 344);
    QTest::newRow("help") << "help"
                          << "Help" << QSize(864, 804);
}

void TestAboutHelp::windowFrame() {
    QFETCH(QString, which);
    QFETCH(QString, caption);
    QFETCH(QSize, client);
    std::unique_ptr<QDialog> window;
    if (which == QLatin1String("about"))
        window = std::make_unique<AboutWindow>();
    else
        window = std::make_unique<HelpWindow>();

    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(window->size(), client);
    QCOMPARE(window->minimumSize(), client);
    QCOMPARE(window->maximumSize(), client);
    const Qt::WindowFlags flags = window->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!window->isVisible());
}

void TestAboutHelp::aboutText() {
    AboutWindow about;
    QPlainTextEdit* memo = about.memo();
    QCOMPARE(memo->geometry(), QRect(8, 8, 354, 328));
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->font().families().value(0), QStringLiteral("Comic Sans MS"));
    const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 8);
    QVERIFY(lines[0].contains(QLatin1String("NanoVNA-F")) && lines[0].contains(QLatin1String("PNG")));
    QVERIFY(lines[1].contains(QLatin1String("tinySA")));
    QVERIFY(lines[2].isEmpty() && lines[4].isEmpty() && lines[6].isEmpty());
    QVERIFY(lines[5].contains(QLatin1String("GPL-3.0-or-later")));
    QCOMPARE(lines.last(), QStringLiteral("Have fun!"));

    // Showing it again is the same window with the same text.
    const QString before = memo->toPlainText();
    about.show();
    about.hide();
    about.show();
    QCOMPARE(memo->toPlainText(), before);
}

void TestAboutHelp::helpLabels_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("heading") << "Not working?" << QPoint(8, 8) << 32;
    QTest::newRow("tested models, typo kept")
        << "I have just tested these two models, and they both workes ok by me" << QPoint(8, 56) << 16;
    QTest::newRow("first instrument") << "The NanoVNA-F ver. 3.1 with FW 0.2.1" << QPoint(8, 80) << 16;
    QTest::newRow("second instrument, two lines")
        << "and the NanoVNA-H 4 Version 0.5.0\nBuild Time: Feb 21 2020 - 12:55:37" << QPoint(8, 446) << 16;
}

void TestAboutHelp::helpLabels() {
    QFETCH(QString, text);
    QFETCH(QPoint, place);
    QFETCH(int, pixelSize);
    HelpWindow help;
    QLabel* label = LabelWithText(help, text);
    QVERIFY2(label, qPrintable(text));
    QCOMPARE(label->pos(), place);
    QCOMPARE(label->font().pixelSize(), pixelSize);
    QVERIFY(label->font().bold());
    QCOMPARE(label->font().families().value(0), QStringLiteral("Comic Sans MS"));
    // Whatever face stands in for the font, no text may slide under the notes box.
    QVERIFY(label->sizeHint().width() <= label->width());
    QVERIFY2(label->geometry().right() < help.notes()->x(),
             qPrintable(QString::number(label->geometry().right())));
}

void TestAboutHelp::helpNotes() {
    HelpWindow help;
    QPlainTextEdit* notes = help.notes();
    QCOMPARE(notes->geometry(), QRect(584, 56, 272, 742));
    QVERIFY(notes->isReadOnly());
    QCOMPARE(notes->font().pixelSize(), 13);
    const QStringList paragraphs = notes->toPlainText().split(QStringLiteral("\n\n"));
    QCOMPARE(paragraphs.size(), 5);
    QVERIFY(paragraphs[0].startsWith(QLatin1String("Regarding NanoVNA-F versions.\n")));
    QVERIFY(paragraphs[2].contains(QLatin1String("NanoVNA-H 4")));
    QVERIFY(paragraphs[3].contains(QLatin1String("2.8-inch")));
    QVERIFY(paragraphs[4].contains(QLatin1String("tinySA")));
}

void TestAboutHelp::helpPictures_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<QRect>("box");
    QTest::newRow("NanoVNA-F screen, 24 bit")
        << 1 << ":/resources/help/nanovna_f.png" << QSize(560, 336) << 24 << QRect(8, 104, 560, 336);
    QTest::newRow("NanoVNA-H 4 in its case, 32 bit, stretched to a smaller box")
        << 2 << ":/resources/help/nanovna_h4.png" << QSize(650, 380) << 32 << QRect(8, 488, 560, 310);
}

void TestAboutHelp::helpPictures() {
    QFETCH(int, index);
    QFETCH(QString, resource);
    QFETCH(QSize, stored);
    QFETCH(int, bitsPerPixel);
    QFETCH(QRect, box);

    QCOMPARE(PngBitsPerPixel(resource), bitsPerPixel);
    const QImage image(resource);
    QCOMPARE(image.size(), stored);
    if (bitsPerPixel == 32) {
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32).pixelColor(0, 0).alpha(), 255);
    }

    HelpWindow help;
    QLabel* picture = index == 1 ? help.picture1() : help.picture2();
    QCOMPARE(picture->geometry(), box);
    QVERIFY(picture->hasScaledContents());
    QCOMPARE(picture->pixmap().size(), stored);
}

void TestAboutHelp::centredOverOwner() {
    QWidget owner;
    owner.setGeometry(100, 80, 950, 550);
    owner.show();
    AboutWindow about(&owner);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QPoint offset = about.frameGeometry().center() - owner.frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));
}

void TestAboutHelp::iconsLoad_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("side");
    for (const char* name :
         {"configure", "port", "capture", "save", "help", "about", "openraw", "line", "pencil", "oval"})
        QTest::newRow(name) << QString::fromLatin1(name) << 20;
    QTest::newRow("program icon") << "panelsnap" << 64;
}

void TestAboutHelp::iconsLoad() {
    QFETCH(QString, name);
    QFETCH(int, side);
    const QImage icon(QStringLiteral(":/resources/icons/%1.png").arg(name));
    QCOMPARE(icon.size(), QSize(side, side));
    QVERIFY(icon.hasAlphaChannel());
    // Transparent around the shape, and a shape there at all: at least a line's worth of pixels.
    QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
    int drawn = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            drawn += icon.pixelColor(x, y).alpha() > 128 ? 1 : 0;
    QVERIFY2(drawn >= side, qPrintable(QString::number(drawn)));
}

QTEST_MAIN(TestAboutHelp)
#include "tst_abouthelp.moc"
