// SPDX-License-Identifier: GPL-3.0-or-later
// `panelsnap files` as a script runs it, against the stand-in's SD card: the list, files byte for
// byte, deleting, the instruments without a card, a reply that stops, and wrong usage.
#include "app/commandline.h"
#include "fake_instrument.h"
#include "sdcard.h"
#include "standinfamily.h"
#include "support/heardstandin.h"
#include "support/programrun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A file that can't be opened reads as empty, so comparing the result with a card file's non-empty
// bytes also proves that the file was written.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestFilesCommand : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Null until startInstrument(). run() then leaves out the port, and card() must not be called.
    std::unique_ptr<FakeInstrument> m_instrument;
    QStringList m_heard;

    // The defaults describe a healthy instrument with its card in. A stallAfter of -1 means the
    // reply doesn't stop early; lengthError is added to the length the instrument announces, so 2
    // announces two bytes too many and -2 two too few.
    void startInstrument(StandInFamily family, bool noCard = false, qint64 stallAfter = -1,
                         int lengthError = 0) {
        FakeInstrument::Options o;
        o.family = family;
        o.noCard = noCard;
        o.stallAfter = stallAfter;
        o.cardLengthError = lengthError;
        m_instrument = startHeardStandIn(o, &m_heard);
    }

    // The card as it is now, not a copy: after a run it shows what the program deleted.
    const SdCard& card() const { return *m_instrument->Firmware().card(); }

    // Runs panelsnap in the temporary folder on the stand-in's port.
    void run(const QStringList& arguments, ProgramRun& result) {
        // The result comes back through a reference because QVERIFY2 needs a function returning
        // void. A failure here leaves run() but not its caller, which goes on to its own checks.
        QStringList all{QStringLiteral("files")};
        if (m_instrument)
            all << QStringLiteral("-p") << m_instrument->DevicePath();
        // The temporary folder is the working folder, so files fetched without -o land there and a
        // relative -o starts from it.
        result = runWithoutDisplay(QStringLiteral(PANELSNAP_EXECUTABLE), all + arguments, m_dir->path());
        QVERIFY2(result.finished, result.err.constData());
    }

    // Hidden files are listed too, so a part-written file under a dotted name would be noticed.
    // Subfolders are not counted, and a missing folder gives an empty list.
    QStringList filesIn(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    // Qt Test calls this before each data row, not just each test, so rows share neither folder
    // nor heard commands.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_heard.clear();
    }
    void cleanup() {
        m_instrument.reset();
        m_dir.reset();
    }

    void listThenGetEveryFile_data() {
        QTest::addColumn<int>("family");
        QTest::newRow("NanoVNA-H 4") << int(StandInFamily::NanoVnaH4);
        QTest::newRow("2.8-inch") << int(StandInFamily::NanoVnaH);
        QTest::newRow("tinySA Ultra") << int(StandInFamily::TinySaUltra);
    }
    void listThenGetEveryFile() {
        QFETCH(int, family);
        startInstrument(StandInFamily(family));
        ProgramRun list;
        run({QStringLiteral("list")}, list);
        QCOMPARE(list.exitCode, int(ExitWritten));
        QByteArray expected;
        QStringList names;
        for (const SdCard::File& f : card().files()) {
            // One line per file in the card's own order: name, tab, size in plain digits, line
            // feed. A file a.csv of 5 bytes gives "a.csv\t5\n", with no heading and no thousands
            // separators.
            expected += f.name.toLatin1() + '\t' + QByteArray::number(f.bytes.size()) + '\n';
            names << f.name;
        }
        QCOMPARE(list.out, expected);

        ProgramRun get;
        // All names go into one call. Neither shots nor day1 exists yet, so the program has to
        // create both levels.
        run(QStringList{QStringLiteral("get")} + names +
                QStringList{QStringLiteral("-o"), QStringLiteral("shots/day1")},
            get);
        QCOMPARE(get.exitCode, int(ExitWritten));
        const QString folder = m_dir->filePath(QStringLiteral("shots/day1"));
        QStringList paths;
        for (const SdCard::File& f : card().files()) {
            paths << QDir(folder).absoluteFilePath(f.name);
            QCOMPARE(readFile(paths.last()), f.bytes);
        }
        // Standard output is just the absolute paths, one to a line in the order asked for, so
        // that a script can read them back.
        QCOMPARE(QString::fromLocal8Bit(get.out), paths.join(u'\n') + u'\n');
        // The same number of files as names: nothing extra, such as a leftover part, lies beside
        // them.
        QCOMPARE(filesIn(folder).size(), names.size());
    }

    void missingFileIsToldAndTheRestWritten() {
        startInstrument(StandInFamily::TinySaUltra);
        const SdCard::File& file = card().files().front();
        ProgramRun r;
        // The missing name comes first, so a program that gave up at the first failure would not
        // write the second file. The exit code still reports the failure.
        run({QStringLiteral("get"), QStringLiteral("SA_990101_000000.bmp"), file.name}, r);
        QCOMPARE(r.exitCode, int(ExitNoScreen));
        QVERIFY2(r.err.contains("no file \"SA_990101_000000.bmp\"") && r.err.contains("files list"), r.err);
        QCOMPARE(readFile(m_dir->filePath(file.name)), file.bytes);
        QCOMPARE(filesIn(m_dir->path()), QStringList{file.name});
    }

    void rmAsksForYesThenDeletes() {
        startInstrument(StandInFamily::NanoVnaH4);
        // Copied, not referenced: the deletion below takes the entry off the card.
        const QString name = card().files().front().name;
        ProgramRun refused;
        run({QStringLiteral("rm"), name}, refused);
        QCOMPARE(refused.exitCode, int(ExitUsage));
        QVERIFY2(refused.err.contains("--yes"), refused.err);
        QVERIFY(card().find(name));
        // The file still being there could also mean a deletion that failed. The log shows that no
        // delete command was sent at all.
        QVERIFY(m_heard.filter(QStringLiteral("sd_delete")).isEmpty());

        ProgramRun done;
        run({QStringLiteral("rm"), name, QStringLiteral("--yes")}, done);
        QCOMPARE(done.exitCode, int(ExitWritten));
        QCOMPARE(done.out, name.toLatin1() + '\n');
        QVERIFY(!card().find(name));
    }

    // Two different cases: firmware that has no card commands, where noCard plays no part, and
    // firmware that has them but finds the slot empty. The last row expects the instrument's own
    // error text to be quoted.
    void instrumentsWithoutCard_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<bool>("noCard");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("basic tinySA, list")
            << int(StandInFamily::TinySa) << false << "list" << QByteArray("no SD card commands");
        QTest::newRow("basic tinySA, get")
            << int(StandInFamily::TinySa) << false << "get" << QByteArray("no SD card commands");
        QTest::newRow("H4 without its card")
            << int(StandInFamily::NanoVnaH4) << true << "list" << QByteArray("no SD card in its slot");
        QTest::newRow("Ultra without its card, get") << int(StandInFamily::TinySaUltra) << true << "get"
                                                     << QByteArray("(it says \"err: (3) no card\")");
    }
    void instrumentsWithoutCard() {
        QFETCH(int, family);
        QFETCH(bool, noCard);
        QFETCH(QString, action);
        QFETCH(QByteArray, message);
        startInstrument(StandInFamily(family), noCard);
        ProgramRun r;
        QStringList args{action};
        // A get without names would end as wrong usage before the card matters. Two names are
        // given so that a message repeated for each would be counted below.
        if (action == QLatin1String("get"))
            args << QStringLiteral("a.bmp") << QStringLiteral("b.bmp");
        run(args, r);
        QCOMPARE(r.exitCode, int(ExitNoScreen));
        QVERIFY2(r.err.contains(message), r.err);
        QCOMPARE(r.err.count("panelsnap:"), 1); // told once, not for every name
        QVERIFY(r.out.isEmpty());
        QVERIFY(filesIn(m_dir->path()).isEmpty());
    }

    // The binary protocol would take the text for commands: nothing of it is sent.
    void binaryProtocolDeviceGetsNoText() {
        startInstrument(StandInFamily::NanoVnaV2);
        ProgramRun r;
        run({QStringLiteral("list")}, r);
        QCOMPARE(r.exitCode, int(ExitNoScreen));
        QVERIFY2(r.err.contains("no SD card commands"), r.err);
        // What this family hears is logged as hex pairs, and 73 64 are the ASCII codes of the
        // letters s and d. Each entry is checked at its start.
        for (const QString& heard : std::as_const(m_heard))
            QVERIFY2(!heard.startsWith(QLatin1String("73 64")), qPrintable(m_heard.join(u'|'))); // "sd"
    }

    // The file has 307,322 bytes. With -2 the instrument announces 307,320, so two bytes of the
    // file stand where the prompt should be. With 100 it announces 307,422, more than the file and
    // prompt can fill, so the reply ends short just as a stalled one does.
    void faultyReplyLeavesNoFile_data() {
        QTest::addColumn<qint64>("stallAfter");
        QTest::addColumn<int>("lengthError");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("stops part-way") << qint64(20000) << 0 << QByteArray("of 307,322 bytes");
        QTest::newRow("more bytes than announced")
            << qint64(-1) << -2 << QByteArray("length (307,320 bytes)");
        // The prompt's first bytes make up the length; what follows is no prompt.
        QTest::newRow("fewer bytes than announced")
            << qint64(-1) << 2 << QByteArray("length (307,324 bytes)");
        QTest::newRow("far fewer than announced") << qint64(-1) << 100 << QByteArray("of 307,422 bytes");
    }
    void faultyReplyLeavesNoFile() {
        QFETCH(qint64, stallAfter);
        QFETCH(int, lengthError);
        QFETCH(QByteArray, message);
        startInstrument(StandInFamily::NanoVnaH4, false, stallAfter, lengthError);
        ProgramRun r;
        run({QStringLiteral("get"), card().files().front().name}, r);
        QCOMPARE(r.exitCode, int(ExitNoScreen));
        QVERIFY2(r.err.contains(message) && r.err.contains("Nothing was written"), r.err);
        QVERIFY(r.out.isEmpty());
        // Hidden files count here as well, so the bytes received before the fault may not be left
        // under another name.
        QVERIFY(filesIn(m_dir->path()).isEmpty());
    }

    void wrongUsage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("nothing to do") << QStringList() << QByteArray("list, get or rm");
        QTest::newRow("unknown action") << QStringList{"copy"} << QByteArray("Unknown action \"copy\"");
        QTest::newRow("list with a name")
            << QStringList{"list", "a.bmp"} << QByteArray("list takes no names");
        QTest::newRow("get without a name") << QStringList{"get"} << QByteArray("Name the files to get");
        // With --yes given, the pattern itself is the only thing left to refuse.
        QTest::newRow("a pattern") << QStringList{"rm", "*.bmp", "--yes"} << QByteArray("is a pattern");
        QTest::newRow("a blank in the name") << QStringList{"get", "my trace.csv"} << QByteArray("no blanks");
        QTest::newRow("a name too long") << QStringList{"get", QString(60, u'a')} << QByteArray("too long");
        QTest::newRow("-o for list") << QStringList{"list", "-o", "x"} << QByteArray("-o is for get");
        QTest::newRow("a folder as the name") << QStringList{"get", ".."} << QByteArray("names no file");
    }
    void wrongUsage() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, message);
        ProgramRun r;
        run(arguments, r);
        QCOMPARE(r.exitCode, int(ExitUsage));
        QVERIFY2(r.err.contains(message), r.err);
        QVERIFY(r.out.isEmpty());
    }

    void helpNamesTheActions() {
        ProgramRun r;
        // Help that was asked for is a success: it goes to standard output with the exit code of a
        // normal run, and needs no instrument.
        run({QStringLiteral("--help")}, r);
        QCOMPARE(r.exitCode, int(ExitWritten));
        for (const char* part : {"Usage: panelsnap files", "list", "get NAME...", "rm NAME... --yes", "-o"})
            QVERIFY2(r.out.contains(part), r.out);
    }
};

QTEST_MAIN(TestFilesCommand)
#include "tst_filescommand.moc"
