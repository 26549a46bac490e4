#include "app/pngexport.h"
#include "support/readonlydir.h"
#include "support/testutil.h"
#include "support/windowfixture.h"

#include "app/u_controls.h"
#include "image/u_paintbox.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

class TestPngExport : public QObject {
    Q_OBJECT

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
        QCOMPARE(DefaultSaveName(now, dateFormat, timeFormat), expected);
    }

    void localeNameHasNoTimeZoneDigits() {
        const QDateTime moment(QDate(2024, 12, 14), QTime(10, 8, 5), Qt::OffsetFromUTC, 3600);
        const QString name = DefaultSaveName(moment, QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY2(name.endsWith(QStringLiteral("100805")), qPrintable(name));
    }

    void savedPngHoldsEveryPixel() {
        WindowFixture fx;
        TfrmMain& w = fx.Create();
        QVERIFY(fx.Show());
        // A picture with every kind of colour, then a mark drawn on it.
        QImage& img = w.ScreenBitmap->Image();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF));
        w.ScreenBitmap->GetCanvas().Line(0, 0, 799, 479);
        QString proposed;
        AnswerFileDialog(w.Save, QStringLiteral("capture"), &proposed);
        w.btnSaveClick();
        QVERIFY2(
            QFileInfo(proposed).fileName().contains(QRegularExpression(QStringLiteral("^\\d{6,}(\\.png)?$"))),
            qPrintable(proposed));
        const QImage saved(fx.Path(QStringLiteral("capture.png")));
        QCOMPARE(saved.size(), QSize(800, 480));
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), w.ScreenBitmap->Image());
        QCOMPARE(w.MyCanvas->Image(), w.ScreenBitmap->Image()); // view repainted afterwards
    }

    void otherExtensionKeptAndCancelWritesNothing() {
        WindowFixture fx;
        TfrmMain& w = fx.Create();
        AnswerFileDialog(w.Save, QStringLiteral("shot.dat"));
        w.btnSaveClick();
        QCOMPARE(QImageReader(fx.Path(QStringLiteral("shot.dat"))).format(), QByteArray("png"));
        AnswerFileDialog(w.Save, QString());
        w.btnSaveClick();
        QCOMPARE(QDir(fx.Path(QString())).entryList(QDir::Files),
                 QStringList({QStringLiteral("shot.dat")})); // still no settings file either
    }

    void failedSaveKeepsExistingFile() {
        WindowFixture fx;
        TfrmMain& w = fx.Create();
        const QString folder = fx.Path(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/old.png");
        QVERIFY(WriteWholeFile(target, "precious"));
        {
            ReadOnlyDir guard(folder);
            AnswerFileDialog(w.Save, target);
            Guarded(&w, [&] { w.btnSaveClick(); });
        }
        QCOMPARE(fx.errors.size(), 1);
        QVERIFY2(fx.errors.first().contains(target), qPrintable(fx.errors.first()));
        QCOMPARE(ReadWholeFile(target), QByteArray("precious"));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({QStringLiteral("old.png")}));
    }
};

QTEST_MAIN(TestPngExport)
#include "tst_pngexport.moc"
