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

class TestPngExport : public QObject {
    Q_OBJECT

    static void save(WindowFixture& fx) {
        QTest::mouseClick(fx.child<QPushButton>("saveButton"), Qt::LeftButton);
    }

private slots:
    void defaultName_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("dateFormat");
        QTest::addColumn<QString>("timeFormat");
        QTest::addColumn<QString>("expected");
        const QDateTime moment(QDate(2024, 12, 14), QTime(10, 8, 5));
        QTest::newRow("day.month.year, 24 hours") << moment << "dd.MM.yyyy"
                                                  << "HH:mm:ss"
                                                  << "14122024100805";
        QTest::newRow("month/day/year, 12 hours with marker") << moment << "M/d/yyyy"
                                                              << "h:mm:ss AP"
                                                              << "12142024100805";
        QTest::newRow("midnight gives the date only")
            << QDateTime(QDate(2024, 12, 14), QTime(0, 0, 0)) << "dd.MM.yyyy"
            << "HH:mm:ss"
            << "14122024";
        QTest::newRow("one second past midnight")
            << QDateTime(QDate(2024, 12, 14), QTime(0, 0, 1)) << "dd.MM.yyyy"
            << "HH:mm:ss"
            << "14122024000001";
    }
    void defaultName() {
        QFETCH(QDateTime, now);
        QFETCH(QString, dateFormat);
        QFETCH(QString, timeFormat);
        QFETCH(QString, expected);
        QCOMPARE(defaultSaveName(now, dateFormat, timeFormat), expected);
    }

    void localeNameHasNoTimeZoneDigits() {
        const QDateTime moment(QDate(2024, 12, 14), QTime(10, 8, 5), Qt::OffsetFromUTC, 3600);
        const QString name = defaultSaveName(moment, QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY2(name.endsWith(QStringLiteral("100805")), qPrintable(name));
    }

    void savedPngHoldsEveryPixel() {
        WindowFixture fx;
        fx.create();
        QVERIFY(fx.show());
        // A picture with every kind of colour, then a mark drawn on it.
        QImage img(800, 480, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF));
        fx.view()->picture()->setImage(img);
        QTest::mousePress(fx.view(), Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
        QTest::mouseMove(fx.view(), QPoint(799, 479));
        QTest::mouseRelease(fx.view(), Qt::LeftButton, Qt::NoModifier, QPoint(799, 479));
        QString proposed;
        AnswerFileDialog(fx.child<QFileDialog>("saveDialog"), QStringLiteral("capture"), &proposed);
        save(fx);
        QVERIFY2(
            QFileInfo(proposed).fileName().contains(QRegularExpression(QStringLiteral("^\\d{6,}(\\.png)?$"))),
            qPrintable(proposed));
        const QImage saved(fx.path(QStringLiteral("capture.png")));
        QCOMPARE(saved.size(), QSize(800, 480));
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), fx.picture());
        QVERIFY(fx.picture() != img); // the mark is in it
        QCOMPARE(fx.shown(), fx.picture());
    }

    void otherExtensionKeptAndCancelWritesNothing() {
        WindowFixture fx;
        fx.create();
        AnswerFileDialog(fx.child<QFileDialog>("saveDialog"), QStringLiteral("shot.dat"));
        save(fx);
        QCOMPARE(QImageReader(fx.path(QStringLiteral("shot.dat"))).format(), QByteArray("png"));
        AnswerFileDialog(fx.child<QFileDialog>("saveDialog"), QString());
        save(fx);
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
            ReadOnlyDir guard(folder);
            // "Yes" to replacing the file, which then cannot be written.
            QTimer yes;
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
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({QStringLiteral("old.png")}));
    }
};

QTEST_MAIN(TestPngExport)
#include "tst_pngexport.moc"
