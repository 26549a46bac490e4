// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/rawfile.h"
#include "decode/types.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Fills a dump before a load, so that bytes the loader wrote can be told from those it left alone.
constexpr quint8 Untouched = 0xAA;

// A saved reply: echo, frame bytes in a pattern no offset slip can match, prompt, then padding.
QByteArray Stream(qint64 size) {
    QByteArray bytes = QByteArrayLiteral("capture\r\n") + QByteArray(RawFrameSize, '\0') + "ch> ";
    // The k / 251 term keeps the pattern from repeating after 256 bytes: k = 0 gives 0, while k =
    // 256 gives 1792 + 1 = 1793, which is 1 in the low byte. With k * 7 alone both would be 0, and
    // a frame read 256 bytes off would still match.
    for (qint64 k = 0; k < RawFrameSize; ++k)
        bytes[RawEchoSize + k] = char((k * 7 + k / 251) & 0xFF);
    // Sizes above 768013 are padded after the prompt; smaller ones are cut from the end by
    // truncate(), so 768009 loses just the prompt, 9 leaves the echo and 0 leaves nothing.
    if (size > bytes.size())
        bytes.append(QByteArray(size - bytes.size(), 'x'));
    bytes.truncate(size);
    return bytes;
}

// Comparing the count written with the size also catches a failed write, which returns -1. The
// file is closed when f goes out of scope, so the caller can read it back at once.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// DumpBytes as "Open RAW" sizes them (the frame and eight spare bytes), with a sentinel in
// every byte.
constexpr size_t RawDumpBytesSize = 768008;

TByteArr RawSizedDump() {
    return TByteArr(RawDumpBytesSize, Untouched);
}

// True when the dump starts with the frame that follows the echo and its 8 spare bytes still hold
// the sentinel, so a loader that copies past the frame fails too. The stream must hold at least
// echo and frame, or memcmp would read beyond it.
bool HoldsFrameOf(const TByteArr& dump, const QByteArray& stream) {
    return std::memcmp(dump.data(), stream.constData() + RawEchoSize, size_t(RawFrameSize)) == 0 &&
           std::all_of(dump.begin() + RawFrameSize, dump.end(), [](quint8 b) { return b == Untouched; });
}

} // namespace

// Tests the two file readers below the window. readFileBytes fills a vector up to a limit, and
// loadRawCapture puts the frame of a saved reply into a dump that already has its size. The tests
// build a stream, write it to a fresh folder and load it into a sentinel-filled dump; a refusal
// must throw PanelError and leave that dump unchanged.
class TestRawFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void loadsTheFrame_data();
    void loadsTheFrame();
    void tooShortFileIsRefused_data();
    void tooShortFileIsRefused();
    void missingFileIsRefused();
    void notRegularFileIsRefused_data();
    void notRegularFileIsRefused();
    void nonAsciiFileNameLoads();
    void hugeFileLoadsOnlyItsStart();
    void readFileBytesStopsAtTheLimit();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before each test and each data row. Replacing the pointer deletes the previous folder with
// its files, so the file names can be reused.
void TestRawFile::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestRawFile::loadsTheFrame_data() {
    QTest::addColumn<qint64>("size");
    QTest::newRow("complete saved stream") << qint64(768013);
    QTest::newRow("exactly echo and frame") << RawMinFileSize;
    QTest::newRow("trailing bytes after the prompt") << qint64(768013 + 5000);
}

void TestRawFile::loadsTheFrame() {
    QFETCH(qint64, size);
    const QString path = m_dir->filePath(QStringLiteral("capture.hex"));
    const QByteArray stream = Stream(size);
    QVERIFY(WriteFile(path, stream));
    TByteArr dump = RawSizedDump();
    loadRawCapture(path, dump);
    QVERIFY(HoldsFrameOf(dump, stream));
}

void TestRawFile::tooShortFileIsRefused_data() {
    QTest::addColumn<qint64>("size");
    QTest::newRow("one byte short") << RawMinFileSize - 1;
    QTest::newRow("echo only") << RawEchoSize;
    QTest::newRow("empty") << qint64(0);
}

void TestRawFile::tooShortFileIsRefused() {
    QFETCH(qint64, size);
    const QString path = m_dir->filePath(QStringLiteral("short.hex"));
    QVERIFY(WriteFile(path, Stream(size)));
    TByteArr dump = RawSizedDump();
    try {
        loadRawCapture(path, dump);
        QFAIL("a short file was loaded");
    } catch (const PanelError& e) {
        const QString text = QString::fromStdString(e.what());
        QVERIFY2(text.contains(QStringLiteral("short.hex")), qPrintable(text));
        // The leading space matters: for the 9-byte file, a bare "9 bytes" would also be found
        // inside "768009 bytes".
        QVERIFY2(text.contains(QStringLiteral(" %1 bytes").arg(size)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("768009")), qPrintable(text));
    }
    // The refusal has to come before anything is copied, even when the file is just one byte
    // short.
    QCOMPARE(dump, RawSizedDump());
}

void TestRawFile::missingFileIsRefused() {
    const QString path = m_dir->filePath(QStringLiteral("gone.hex"));
    // A missing file is no error for readFileBytes: it empties the vector, old contents included.
    // loadRawCapture below must turn the same case into an exception.
    TByteArr F{1, 2, 3};
    readFileBytes(path, F, RawMinFileSize);
    QVERIFY(F.empty());

    TByteArr dump = RawSizedDump();
    try {
        loadRawCapture(path, dump);
        QFAIL("a missing file was loaded");
    } catch (const PanelError& e) {
        const QString text = QString::fromStdString(e.what());
        QVERIFY2(text.contains(QStringLiteral("gone.hex")) && text.contains(QStringLiteral("does not exist")),
                 qPrintable(text));
    }
    QCOMPARE(dump, RawSizedDump());
}

void TestRawFile::notRegularFileIsRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << "folder"
                            << "it is a folder";
    QTest::newRow("FIFO, whose open() blocks until a writer comes") << "fifo"
                                                                    << "it is not a regular file";
    QTest::newRow("device file") << "device"
                                 << "it is not a regular file";
}

void TestRawFile::notRegularFileIsRefused() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QString path = m_dir->filePath(QStringLiteral("capture.hex"));
    if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QStringLiteral("fifo")) {
#ifdef Q_OS_UNIX
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#else
        QSKIP("no FIFOs here");
#endif
    } else {
        path = QStringLiteral("/dev/zero");
        if (!QFileInfo::exists(path))
            QSKIP("no /dev/zero here");
    }

    TByteArr dump = RawSizedDump();
    // The load runs on a thread of its own so that this one can time it. The launch policy is
    // needed: a deferred task would start only in get() and wait_for() would never report a
    // timeout. The lambda returns the error text, or an empty string if the file was loaded.
    auto load = std::async(std::launch::async, [&]() -> QString {
        try {
            loadRawCapture(path, dump);
            return QString();
        } catch (const PanelError& e) {
            return QString::fromStdString(e.what());
        }
    });
#ifdef Q_OS_UNIX
    // A loader stuck in open() would hang the test: a writer that comes and goes frees it.
    if (load.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
        // The future's destructor waits for the thread, so leaving the test with the loader still
        // blocked would hang. O_NONBLOCK makes this open fail at once while the FIFO has no
        // reader; the loop tries again until the load has ended.
        while (load.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        QFAIL("opening the file blocked");
    }
#endif
    // get() also joins the work of the other thread, so the dump can be read from here on.
    const QString text = load.get();
    QVERIFY2(text.contains(QDir::toNativeSeparators(path)) && text.contains(reason), qPrintable(text));
    QCOMPARE(dump, RawSizedDump());

    // Unlike a missing file, one of the wrong kind makes readFileBytes throw as well.
    TByteArr F{1, 2, 3};
    QVERIFY_THROWS_EXCEPTION(PanelError, readFileBytes(path, F, 16));
}

void TestRawFile::nonAsciiFileNameLoads() {
    const QString path = m_dir->filePath(QStringLiteral("Bildschirm Größe 測定 снимок.hex"));
    const QByteArray stream = Stream(768013);
    QVERIFY(WriteFile(path, stream));
    TByteArr dump = RawSizedDump();
    loadRawCapture(path, dump);
    QVERIFY(HoldsFrameOf(dump, stream));
}

void TestRawFile::hugeFileLoadsOnlyItsStart() {
    const QString path = m_dir->filePath(QStringLiteral("huge.hex"));
    const QByteArray stream = Stream(768013);
    QVERIFY(WriteFile(path, stream));
    // 3221225472 bytes, more than a signed or even a 31-bit size can hold; the cast comes before
    // the shift because 3 << 30 overflows an int.
    const qint64 huge = qint64(3) << 30;
    {
        QFile f(path);
        if (!f.resize(huge))
            QSKIP("the temporary file system cannot hold a sparse 3 GB file");
    }
    QCOMPARE(QFileInfo(path).size(), huge);

    TByteArr F;
    // The limit must bound the read itself: just 768009 of the 3 GB may end up in memory.
    readFileBytes(path, F, RawMinFileSize);
    QCOMPARE(qint64(F.size()), RawMinFileSize);

    TByteArr dump = RawSizedDump();
    loadRawCapture(path, dump);
    QVERIFY(HoldsFrameOf(dump, stream));
}

void TestRawFile::readFileBytesStopsAtTheLimit() {
    const QString path = m_dir->filePath(QStringLiteral("small.bin"));
    const QByteArray bytes = QByteArrayLiteral("0123456789");
    QVERIFY(WriteFile(path, bytes));
    // Old contents show that the vector is replaced, not appended to: limit 4 gives the first four
    // bytes, and limit 1000 gives the ten the file has.
    TByteArr F{9, 9};
    readFileBytes(path, F, 4);
    QCOMPARE(F, TByteArr({'0', '1', '2', '3'}));
    readFileBytes(path, F, 1000);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(F.data()), qsizetype(F.size())), bytes);
}

QTEST_MAIN(TestRawFile)
#include "tst_rawfile.moc"
