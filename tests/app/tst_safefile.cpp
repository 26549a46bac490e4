// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/inifile.h"
#include "app/pngexport.h"
#include "app/safefile.h"
#include "decode/types.h"
#include "support/testutil.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <functional>
#include <unistd.h>

// Writes on a full file system. A 64 KiB tmpfs is mounted for the test; that needs Linux and
// the right to mount (root, as in CI).
class TestSafeFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_base;
    // The mount point inside m_base. It is set once the platform and root checks of initTestCase
    // have passed.
    QString m_disk;
    // True only after a successful mount, so that cleanupTestCase never unmounts something this
    // test did not mount.
    bool m_mounted = false;

    QString onDisk(const QString& name) const { return m_disk + u'/' + name; }

    // Takes every free block, so that the next byte written anywhere on the disk fails.
    bool fillUp() {
        // The filler stays on the disk to keep it full. A test must therefore write its starting
        // files before it calls this. Unbuffered, so that each write reaches the file system and
        // the lack of space shows in its result, not later at close.
        QFile filler(onDisk(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(512, 'f');
        // Ends at the first write that fails or comes up short. An empty 64 KiB disk takes at most
        // 128 blocks of 512 bytes.
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        // Proves that the disk is full: the file must open, yet not take a single byte. It is
        // removed again so that expectOnly does not meet it.
        QFile probe(onDisk(QStringLiteral("probe")));
        const bool full =
            probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && probe.write("x", 1) != 1;
        probe.remove();
        return full;
    }

    // The call must throw PanelError naming the file and the real cause.
    static void expectDiskFull(const std::function<void()>& call, const QString& path) {
        // Stays empty if nothing is thrown, which the first check below reports. Only PanelError
        // is caught; any other exception leaves this method.
        QString message;
        try {
            call();
        } catch (const PanelError& e) {
            message = QString::fromStdString(e.what());
        }
        QVERIFY2(!message.isEmpty(), "the write on a full disk passed for a success");
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        // The expected text comes from strerror itself, so the check holds in any system language.
        QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(message));
    }

    // Nothing but the files the test made: no temporary file is left behind.
    void expectOnly(const QStringList& names) {
        // Callers name only their own files; the filler is added here, so fillUp must have run.
        // Hidden files are listed as well, since a temporary file may have a name that begins with
        // a dot.
        QStringList expected = names;
        expected << QStringLiteral("filler");
        expected.sort();
        QStringList actual = QDir(m_disk).entryList(QDir::Files | QDir::Hidden);
        actual.sort();
        QCOMPARE(actual, expected);
    }

    // Colours that change from pixel to pixel. For example, the pixel at x 300, y 2 gets red 44,
    // green 2 and blue 88, each the low eight bits of its value.
    static QImage picture() {
        QImage img(800, 480, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x * y) & 0xFF));
        return img;
    }

private slots:
    void initTestCase() {
#ifndef Q_OS_LINUX
        QSKIP("the full-disk tests mount a Linux tmpfs");
#else
        // A skip in initTestCase skips all the tests of the class, so none of them runs without
        // its small disk.
        if (::geteuid() != 0)
            QSKIP("the full-disk tests mount a tmpfs, which needs root");
        QVERIFY(m_base.isValid());
        m_disk = m_base.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(m_disk));
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=64k"), QStringLiteral("tmpfs"), m_disk});
        // Covers a mount command that is missing, hangs for 30 seconds, crashes or reports an
        // error. All of these skip the tests rather than fail them.
        if (!mount.waitForFinished(30000) || mount.exitStatus() != QProcess::NormalExit ||
            mount.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("no permission to mount a tmpfs here: %1")
                                 .arg(QString::fromLocal8Bit(mount.readAllStandardError()).trimmed())));
        m_mounted = true;
#endif
    }

    void cleanupTestCase() {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_disk});
    }

    // Runs after each test. Removing the filler frees the disk for the next one, while the mount
    // itself stays until cleanupTestCase.
    void cleanup() {
        QDir disk(m_disk);
        for (const QString& name : disk.entryList(QDir::Files | QDir::Hidden))
            disk.remove(name);
    }

    void writeOverExistingFile_data() {
        QTest::addColumn<int>("size");
        // So few bytes may wait in a buffer, so the error may come only when they are flushed; it
        // must be reported all the same.
        QTest::newRow("small file that fits a buffer") << 100;
        // 262144 bytes, four times the size of the disk.
        QTest::newRow("file larger than the whole disk") << 256 * 1024;
    }
    void writeOverExistingFile() {
        QFETCH(int, size);
        const QString path = onDisk(QStringLiteral("data.bin"));
        QVERIFY(WriteWholeFile(path, "the old content"));
        QVERIFY(fillUp());
        expectDiskFull([&] { writeFileSafely(path, QByteArray(size, 'n')); }, path);
        // The failed write must leave the old file whole, neither cut short nor partly
        // overwritten.
        QCOMPARE(ReadWholeFile(path), QByteArray("the old content"));
        expectOnly({QStringLiteral("data.bin")});
    }

    void newPictureLeavesNoFile() {
        const QString path = onDisk(QStringLiteral("capture.png"));
        QVERIFY(fillUp());
        expectDiskFull([&] { saveBitmapAsPng(picture(), path); }, path);
        // There was no file before, so a failed save must not leave an empty or partial one under
        // this name.
        QVERIFY(!QFile::exists(path));
        expectOnly({});
    }

    void pictureOverExistingKeepsIt() {
        const QString path = onDisk(QStringLiteral("capture.png"));
        QImage old(20, 10, QImage::Format_RGB32);
        old.fill(Qt::red);
        saveBitmapAsPng(old, path);
        // The bytes of the file, not its pixels, are kept for comparison, so even a re-encoded
        // copy of the same picture would be noticed.
        const QByteArray before = ReadWholeFile(path);
        QVERIFY(!before.isEmpty());
        QVERIFY(fillUp());
        expectDiskFull([&] { saveBitmapAsPng(picture(), path); }, path);
        QCOMPARE(ReadWholeFile(path), before);
        expectOnly({QStringLiteral("capture.png")});
    }

    void settingsWriteKeepsTheFile() {
        const QString path = onDisk(QStringLiteral("PanelSnap.ini"));
        const QByteArray before = "[COM]\r\nPort=/dev/ttyACM0\r\n\r\n[VNA type]\r\nType=H 4\r\n";
        QVERIFY(WriteWholeFile(path, before));
        IniFile ini(path);
        QVERIFY(fillUp());
        // The error must come out of writeString itself; a write put off until later would fail
        // this test.
        expectDiskFull(
            [&] {
                ini.writeString(QStringLiteral("VNA type"), QStringLiteral("Type"), QStringLiteral("tinySA"));
            },
            path);
        QCOMPARE(ReadWholeFile(path), before);
        expectOnly({QStringLiteral("PanelSnap.ini")});
    }

    void writesWhenThereIsRoom() {
        const QString path = onDisk(QStringLiteral("data.bin"));
        QVERIFY(WriteWholeFile(path, "old"));
        // Fits on the disk even beside the old file, so a full second copy has room while the old
        // one still exists.
        const QByteArray bytes(20000, 'n');
        writeFileSafely(path, bytes);
        QCOMPARE(ReadWholeFile(path), bytes);
    }
};

// No GUI application is made: QImage works without one, so the test needs no display.
QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
