// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/picturefiles.h"
#include "decode/types.h"
#include "support/testutil.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

// Tests the functions that name, save and load picture files. Most cases are tables, with the
// function ending in _data filling the rows for the test of the same name. Tests that touch the
// disk work in a temporary folder of their own, which is removed when the test ends. Failures of
// loading and saving are expected as a PanelError whose text tells the user what went wrong.
class TestPictureFiles : public QObject {
    Q_OBJECT

    static QImage colourful(int width, int height) {
        // Each channel follows its own pattern, so mixed-up channels, rows or columns would show.
        // Pixel (80, 60) is red 560 & 0xFF = 48, green 180 and blue 80 ^ 60 = 108.
        QImage img(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                img.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF));
        return img;
    }

private slots:
    void nextFreeName_data() {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList{QStringLiteral("other.png")} << QStringLiteral("2024.png");
        QTest::newRow("taken once") << QStringList{QStringLiteral("2024.png")}
                                    << QStringLiteral("2024-2.png");
        QTest::newRow("taken thrice") << QStringList{QStringLiteral("2024.png"), QStringLiteral("2024-2.png"),
                                                     QStringLiteral("2024-3.png")}
                                      << QStringLiteral("2024-4.png");
        // The lowest free number counts, starting at 2, not the one after the highest.
        QTest::newRow("a gap is filled")
            << QStringList{QStringLiteral("2024.png"), QStringLiteral("2024-3.png")}
            << QStringLiteral("2024-2.png");
        // On file systems that ignore case, 2024.PNG and 2024.png are the same file.
        QTest::newRow("case ignored")
            << QStringList{QStringLiteral("2024.PNG")} << QStringLiteral("2024-2.png");
        QTest::newRow("other type does not count")
            << QStringList{QStringLiteral("2024.bmp")} << QStringLiteral("2024.png");
    }
    void nextFreeName() {
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        // The leading :: is needed, because inside the class the plain name means this test.
        QCOMPARE(::nextFreeName(QStringLiteral("2024"), QStringLiteral("png"), taken), expected);
    }

    void nextFreePathLooksInTheFolder() {
        QTemporaryDir dir;
        const QString first = nextFreePath(dir.path(), QStringLiteral("shot"), QStringLiteral("png"));
        QCOMPARE(first, dir.filePath(QStringLiteral("shot.png")));
        // Asking for a path does not create the file; only once it exists does the same request
        // give shot-2.png.
        QVERIFY(WriteWholeFile(first, "x"));
        QCOMPARE(nextFreePath(dir.path(), QStringLiteral("shot"), QStringLiteral("png")),
                 dir.filePath(QStringLiteral("shot-2.png")));
    }

    void formatByExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << "a.png" << QByteArray("png");
        QTest::newRow("jpg, upper case") << "a.JPG" << QByteArray("jpg");
        // The dot in the folder's name does not count, and jpeg is reported as jpg.
        QTest::newRow("jpeg") << "dir.x/a.jpeg" << QByteArray("jpg");
        QTest::newRow("bmp") << "a.bmp" << QByteArray("bmp");
        QTest::newRow("no extension") << "capture" << QByteArray("png");
        QTest::newRow("unknown extension") << "shot.dat" << QByteArray("png");
    }
    void formatByExtension() {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QCOMPARE(pictureFormatForFileName(name), format);
    }

    // PNG and BMP keep every pixel; JPEG stays close and is written as JPEG.
    void saveAndLoadRoundTrip_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("exact");
        // These are the names QImageReader uses, so JPEG is jpeg here and not jpg as above.
        QTest::newRow("png") << "a.png" << QByteArray("png") << true;
        QTest::newRow("bmp") << "a.bmp" << QByteArray("bmp") << true;
        QTest::newRow("jpeg") << "a.jpeg" << QByteArray("jpeg") << false;
    }
    void saveAndLoadRoundTrip() {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(bool, exact);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const QImage picture = colourful(160, 120);
        savePicture(picture, path);
        QCOMPARE(QImageReader(path).format(), format);
        // QImage's comparison includes the format, and a loaded file need not come back as RGB32.
        const QImage loaded = loadPicture(path).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(loaded.size(), picture.size());
        // Green is 180 here and changes by only 3 from row to row, so JPEG keeps it close; 157 to
        // 203 is accepted.
        if (exact)
            QCOMPARE(loaded, picture);
        else
            QVERIFY(qAbs(qGreen(loaded.pixel(80, 60)) - qGreen(picture.pixel(80, 60))) < 24);
    }

    void loadRefuses_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QByteArray big;
        {
            // The inner block ends the buffer before the bytes are used. The pixels are left
            // unset, as only the size matters.
            QBuffer buffer(&big);
            buffer.open(QIODevice::WriteOnly);
            QImage(1921, 8, QImage::Format_RGB32).save(&buffer, "png");
        }
        QTest::newRow("too wide") << big << QStringLiteral("1921 x 8");
        QTest::newRow("not a picture") << QByteArray("hello") << QStringLiteral("Cannot open");
    }
    void loadRefuses() {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // Both contents get a .png name, so the refusal has to come from what is in the file.
        const QString path = dir.filePath(QStringLiteral("in.png"));
        QVERIFY(WriteWholeFile(path, content));
        // Only a PanelError passes; reaching QFAIL means the file was accepted.
        try {
            loadPicture(path);
            QFAIL("loaded");
        } catch (const PanelError& e) {
            QVERIFY2(QString::fromStdString(e.what()).contains(reason), e.what());
        }
    }

    void saveFailureNamesTheFile() {
        QTemporaryDir dir;
        // The folder "missing" is never made, so the file cannot be created.
        const QString path = dir.filePath(QStringLiteral("missing/a.bmp"));
        try {
            savePicture(colourful(4, 4), path);
            QFAIL("saved");
        } catch (const PanelError& e) {
            // The message shows the path with the platform's separators, backslashes on Windows,
            // so the expected path is converted as well.
            QVERIFY2(QString::fromStdString(e.what()).contains(QDir::toNativeSeparators(path)), e.what());
        }
    }
};

QTEST_MAIN(TestPictureFiles)
#include "tst_picturefiles.moc"
