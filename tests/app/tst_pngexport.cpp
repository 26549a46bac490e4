// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pngexport.h"
#include "support/readonlydir.h"
#include "support/testutil.h"
#include "support/windowfixture.h"

#include "app/ui/screenview.h"
#include "image/picture.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

// Checks the names proposed for saved pictures and what a save leaves on disk. The saving tests
// work through the real window: the answer to the file dialog is prepared first, then save()
// clicks the button, because the dialog opens during that click. When the click returns, the test
// reads the folder back and compares files, errors and pixels. Each of these tests has its own
// fixture, so no files or settings pass from one to the next.
class TestPngExport : public QObject {
    Q_OBJECT

    static void save(WindowFixture& fx) {
        QTest::mouseClick(fx.child<QPushButton>("saveButton"), Qt::LeftButton);
    }

private slots:
    // Year, month, day, hour, minute, second whatever the locale: names sort by time and differ.
    void defaultName_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("en_US, 12 hours") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("ja_JP") << QLocale(QLocale::Japanese, QLocale::Japan);
    }
    void defaultName() {
        QFETCH(QLocale, locale);
        // Holds the default locale in force before the test, to be put back below.
        const QLocale before;
        QLocale::setDefault(locale);
        // Midnight must give 000000, and 15:08:05 must give 150805, which a 12-hour clock or
        // missing zero padding would spoil.
        const QDateTime moments[] = {
            QDateTime(QDate(2024, 1, 16), QTime(0, 0, 0)), QDateTime(QDate(2024, 1, 16), QTime(15, 8, 5)),
            QDateTime(QDate(2024, 12, 14), QTime(10, 8, 5)), QDateTime(QDate(2024, 12, 16), QTime(3, 8, 5))};
        QStringList names;
        for (const QDateTime& moment : moments)
            names << defaultSaveName(moment);
        // Restored before the comparison, since a failing QCOMPARE leaves the function at once and
        // later tests would run in the wrong locale.
        QLocale::setDefault(before);
        QCOMPARE(names,
                 (QStringList{"20240116000000", "20240116150805", "20241214100805", "20241216030805"}));
    }

    void savedPngHoldsEveryPixel() {
        WindowFixture fx;
        fx.create();
        QVERIFY(fx.show());
        // A picture with every kind of colour, then a mark drawn on it.
        QImage img(800, 480, QImage::Format_RGB32);
        // The three channels follow different rules, so swapped or rounded colours show up. Pixel
        // (37, 2) gets red 259 & 255 = 3, green 6 and blue 37 ^ 2 = 39.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF));
        fx.view()->picture()->setImage(img);
        QTest::mousePress(fx.view(), Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
        QTest::mouseMove(fx.view(), QPoint(799, 479));
        QTest::mouseRelease(fx.view(), Qt::LeftButton, Qt::NoModifier, QPoint(799, 479));
        QString proposed;
        // The answer has no extension, yet the file is looked for below as capture.png: the save
        // has to add it. The name the dialog offered comes back in proposed.
        AnswerFileDialog(fx.child<QFileDialog>("saveDialog"), QStringLiteral("capture"), &proposed);
        save(fx);
        QVERIFY2(
            QFileInfo(proposed).fileName().contains(QRegularExpression(QStringLiteral("^\\d{6,}(\\.png)?$"))),
            qPrintable(proposed));
        const QImage saved(fx.path(QStringLiteral("capture.png")));
        QCOMPARE(saved.size(), QSize(800, 480));
        // QImage's comparison takes the format into account, and a PNG may load in another one, so
        // the loaded picture is converted first.
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), fx.picture());
        QVERIFY(fx.picture() != img); // the mark is in it
        QCOMPARE(fx.shown(), fx.picture());
    }

    void otherExtensionKeptAndCancelWritesNothing() {
        WindowFixture fx;
        fx.create();
        AnswerFileDialog(fx.child<QFileDialog>("saveDialog"), QStringLiteral("shot.dat"));
        save(fx);
        // The name keeps its .dat, while the content must still be recognised as PNG.
        QCOMPARE(QImageReader(fx.path(QStringLiteral("shot.dat"))).format(), QByteArray("png"));
        // An empty answer stands for cancelling the dialog.
        AnswerFileDialog(fx.child<QFileDialog>("saveDialog"), QString());
        save(fx);
        // The settings file lives in the same folder and so belongs in the list. A third name
        // would be something the cancelled save had written.
        QCOMPARE(QDir(fx.path(QString())).entryList(QDir::Files),
                 QStringList({QStringLiteral("PanelSnap.ini"), QStringLiteral("shot.dat")}));
        QVERIFY(fx.iniContent().contains("Folder=")); // the folder is remembered; cancel wrote nothing more
    }

    void failedSaveKeepsExistingFile() {
        WindowFixture fx;
        fx.create();
        const QString folder = fx.path(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/old.png");
        QVERIFY(WriteWholeFile(target, "precious"));
        {
            // The folder is locked for the length of this block. The checks and the fixture's own
            // clearing up come after it is released.
            ReadOnlyDir guard(folder);
            // "Yes" to replacing the file, which then cannot be written.
            QTimer yes;
            // The question box is modal and holds up save() until it is answered, so the answer
            // has to come from a timer. Ticks that find no message box in front do nothing.
            connect(&yes, &QTimer::timeout, [] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    box->button(QMessageBox::Yes)->click();
            });
            yes.start(10);
            AnswerFileDialog(fx.child<QFileDialog>("saveDialog"), target);
            save(fx);
        }
        QCOMPARE(fx.errors.size(), 1);
        QVERIFY2(fx.errors.first().contains(target), qPrintable(fx.errors.first()));
        QCOMPARE(ReadWholeFile(target), QByteArray("precious"));
        // With the old content intact, this also rules out a half-written or temporary file left
        // beside it.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({QStringLiteral("old.png")}));
    }
};

QTEST_MAIN(TestPngExport)
#include "tst_pngexport.moc"
