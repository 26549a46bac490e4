// SPDX-License-Identifier: GPL-3.0-or-later
// The command line as a script meets it: the real executable, with no display, against the
// stand-in on a pseudo-terminal; the stand-in answers from this test's event loop meanwhile.
#include "app/commandline.h"
#include "app/serialportlist.h"
#include "decode/models.h"
#include "decode/types.h"
#include "fake_instrument.h"
#include "support/heardstandin.h"
#include "support/programrun.h"

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <linux/capability.h>
#include <panelsnap_version.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

// Test data columns travel as QVariant, which has to know the enum. The macro specialises a
// template of the global namespace and therefore stands outside the unnamed one.
Q_DECLARE_METATYPE(StandInFamily)

namespace {

// In milliseconds. A run that takes longer counts as not finished, and run() then fails the test.
constexpr int runTimeoutMs = 30000;

using Run = ProgramRun;

// Root may write anywhere; a child that is to meet a folder it cannot write gives up that
// right for good, before it runs the program (the bounding set survives exec).
void withoutFileOverride() {
    // Dropping a capability from the bounding set leaves the calling process its present rights;
    // the loss takes effect at exec, when a root program's rights are limited to that set. An
    // ordinary user may not drop anything, so the calls fail and change nothing, but such a user
    // has no override to lose. This belongs in the child alone: done in the test process, it would
    // bind all programs started later.
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    // Ambient capabilities are carried over exec separately, so they are cleared as well.
    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
}

// Each pixel of `shot` is the screen pixel it was enlarged from, inverted when asked.
bool showsScreen(const QImage& shot, const QImage& screen, int scale, bool inverted) {
    // The size check comes first because it keeps the divided coordinates below inside the screen.
    // It also rejects a file that could not be read, since a null image has size 0 x 0.
    if (shot.size() != screen.size() * scale)
        return false;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            // Integer division finds the source pixel: at scale 3, x = 6, 7 and 8 all come from
            // screen column 2. The mask removes the alpha byte, which may differ between file
            // formats.
            QRgb want = screen.pixel(x / scale, y / scale) & 0xffffff;
            // Flipping all 24 bits inverts each colour channel by itself: 0x102030 becomes
            // 0xefdfcf.
            if (inverted)
                want ^= 0xffffff;
            if ((shot.pixel(x, y) & 0xffffff) != want)
                return false;
        }
    return true;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeInstrument> m_vna;
    QStringList m_heard;

    void startInstrument(const FakeInstrument::Options& options) {
        m_vna = startHeardStandIn(options, &m_heard);
    }

    // Runs panelsnap in the temporary folder with neither DISPLAY nor QT_QPA_PLATFORM set.
    void run(const QStringList& arguments, Run& result, bool readOnlyWorld = false) {
        // An empty function means the child keeps its rights. With readOnlyWorld the child just
        // loses root's override; the test itself must set the permissions that are to stop it.
        result = runWithoutDisplay(QStringLiteral(PANELSNAP_EXECUTABLE), arguments, m_dir->path(), runTimeoutMs,
                                   readOnlyWorld ? std::function<void()>(withoutFileOverride) : nullptr);
        // This returns from run() alone, so a test has to ask QTest::currentTestFailed() before it
        // trusts the result.
        QVERIFY2(result.finished, "panelsnap did not finish");
    }

    QStringList filesLeft() const {
        // Folders are listed too, unlike a plain file listing, so a folder the program created by
        // mistake would show up.
        return QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The same object serves all rows; commands left from the row before would break the
        // comparisons with an exact list.
        m_heard.clear();
    }
    void cleanup() {
        m_vna.reset();
        m_dir.reset();
    }

    // The request column pins down which form of the screen command is used: "capture rle" asks
    // for a compressed frame, "capture" for a plain one. Rows without -m leave onlyRequest false,
    // because identifying the instrument sends commands of its own first.
    void capturesTheScreen_data() {
        QTest::addColumn<StandInFamily>("family");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("output"); // empty: the default name
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<QString>("request");  // what the instrument must hear last
        QTest::addColumn<bool>("onlyRequest"); // nothing else may be sent
        using F = StandInFamily;
        QTest::newRow("H 4 identified, compressed, PNG")
            << F::NanoVnaH4 << QStringList{} << "shot.png" << 1 << false << "capture rle" << false;
        QTest::newRow("H 4 --raw, inverted, scale 3")
            << F::NanoVnaH4 << QStringList{"--raw", "--invert", "--scale", "3"} << "shot.png" << 3 << true
            << "capture" << false;
        QTest::newRow("H 4 named still gets compression")
            << F::NanoVnaH4 << QStringList{"-m", "h 4"} << "shot.png" << 1 << false << "capture rle" << false;
        // The name is part of a single argument, space included. The arguments are passed as a
        // list and not through a shell, so no quoting is needed. Together with --raw, naming the
        // model leaves exactly one command on the line.
        QTest::newRow("H 4 named with --raw: only the request")
            << F::NanoVnaH4 << QStringList{"--model=H 4", "--raw"} << "shot.png" << 1 << false << "capture"
            << true;
        // tinySA never paints the argument: asked compressed, answered raw by 1.4-240.
        QTest::newRow("tinySA named in capitals, BMP")
            << F::TinySa << QStringList{"-m", "TINYSA"} << "shot.bmp" << 1 << false << "capture rle" << false;
        QTest::newRow("tinySA Ultra named, GIF")
            << F::TinySaUltra << QStringList{"-m", "tinysa4"} << "shot.gif" << 1 << false << "capture rle" << false;
        // With an empty output column no -o is passed, and the program has to choose the file
        // name.
        QTest::newRow("tinySA Ultra identified, scale 2, default name")
            << F::TinySaUltra << QStringList{"--scale", "2"} << "" << 2 << false << "capture rle" << false;
        QTest::newRow("NanoVNA-X H4 identified: asked compressed, answered raw")
            << F::NanoVnaXH4 << QStringList{} << "x.png" << 1 << false << "capture rle" << false;
        QTest::newRow("NanoVNA-X 2.8 inch named")
            << F::NanoVnaXH << QStringList{"-m", "x-h"} << "x.png" << 1 << false << "capture rle" << false;
        QTest::newRow("SV4401A identified, 1024 x 600")
            << F::Sv4401a << QStringList{} << "sv.png" << 1 << false << "capture" << false;
        QTest::newRow("SV6301A named: only the request")
            << F::Sv6301a << QStringList{"-m", "sv6301a"} << "sv.png" << 1 << false << "capture" << true;
        QTest::newRow("JNCRadio VNA 3G identified")
            << F::JncVna3g << QStringList{} << "jnc.png" << 1 << false << "capture" << false;
        QTest::newRow("JNCRadio VNA 3G named by its stand-in name")
            << F::JncVna3g << QStringList{"-m", "JNCRadio-VNA-3G"} << "jnc.png" << 1 << false << "capture"
            << true;
        QTest::newRow("NanoVNA-F V3 identified")
            << F::NanoVnaFV3 << QStringList{} << "f.png" << 1 << false << "capture" << false;
        QTest::newRow("tinyPFA named, scale 2") << F::TinyPfa << QStringList{"-m", "tinyPFA", "--scale", "2"}
                                                << "pfa.png" << 2 << false << "capture" << false;
        QTest::newRow("NanoVNA-F v2.2 told apart by its frame")
            << F::NanoVnaF22 << QStringList{} << "f.png" << 1 << false << "capture" << false;
        // This instrument is asked in binary, and the heard list shows such bytes as hex text.
        QTest::newRow("V2 named, inverted, binary request only")
            << F::NanoVnaV2 << QStringList{"-m", "v2", "--invert"} << "v2.png" << 1 << true << "20 ee 00"
            << true;
        QTest::newRow("V2 identified, scale 4")
            << F::NanoVnaV2 << QStringList{"--scale=4"} << "v2.png" << 4 << false << "20 ee 00" << false;
    }
    void capturesTheScreen() {
        QFETCH(StandInFamily, family);
        QFETCH(QStringList, arguments);
        QFETCH(QString, output);
        QFETCH(int, scale);
        QFETCH(bool, inverted);
        QFETCH(QString, request);
        QFETCH(bool, onlyRequest);
        FakeInstrument::Options options;
        options.family = family;
        options.seed = 3;
        startInstrument(options);
        QStringList args{QStringLiteral("capture"), QStringLiteral("-p"), m_vna->DevicePath()};
        if (!output.isEmpty())
            args << QStringLiteral("-o") << output;
        Run r;
        // The row's own options come after -p and -o.
        run(args + arguments, r);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(r.exitCode == ExitWritten, r.err.constData());

        const QStringList files = filesLeft();
        // Exactly one entry: neither a temporary file nor a second copy may stay behind.
        QCOMPARE(files.size(), 1);
        // The default name is at least six digits and the extension: "123456.png" passes,
        // "12345.png" and "shot1.png" do not.
        if (output.isEmpty())
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d{6,}\\.png$")).match(files.first()).hasMatch(),
                     qPrintable(files.first()));
        else
            QCOMPARE(files.first(), output);
        const QString path = QDir(m_dir->path()).absoluteFilePath(files.first());
        // Compared without trimming: the path and one line end are the whole output, so a script
        // can use it as it is.
        QCOMPARE(QString::fromLocal8Bit(r.out), QDir::toNativeSeparators(path) + u'\n');
        QVERIFY(showsScreen(QImage(path), m_vna->Screen(), scale, inverted));

        // Checked first because last() must not be called on an empty list.
        QVERIFY(!m_heard.isEmpty());
        QCOMPARE(m_heard.last(), request);
        // Comparing the whole list rules out commands before the request as well as after it.
        if (onlyRequest)
            QCOMPARE(m_heard, QStringList{request});
    }

    // JPEG loses detail: the format and the size are what can be checked.
    void writesJpegByExtension() {
        FakeInstrument::Options options;
        options.family = StandInFamily::TinySa;
        startInstrument(options);
        Run r;
        run({QStringLiteral("capture"), QStringLiteral("-p"), m_vna->DevicePath(), QStringLiteral("-o"),
             QStringLiteral("shot.JPEG")},
            r);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(r.exitCode, int(ExitWritten));
        // The file is looked for with its capitals, as given to -o; on a case-sensitive file
        // system a changed extension would not be found.
        QImageReader reader(m_dir->filePath(QStringLiteral("shot.JPEG")));
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), m_vna->Screen().size());
    }

    // Each row sets one flag. The exit code is the same for all three, so the message is what
    // tells a user the cause.
    void noScreenExitsOne_data() {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("noScreenDump");
        QTest::addColumn<bool>("missingDevice");
        QTest::addColumn<QString>("said");
        QTest::newRow("silent instrument") << true << false << false << "did not answer";
        QTest::newRow("firmware without screen dump") << false << true << false << "no screen dump command";
        QTest::newRow("no such device") << false << false << true << "no such device";
    }
    void noScreenExitsOne() {
        QFETCH(bool, silent);
        QFETCH(bool, noScreenDump);
        QFETCH(bool, missingDevice);
        QFETCH(QString, said);
        FakeInstrument::Options options;
        options.family = StandInFamily::NanoVnaH4;
        options.silent = silent;
        options.noScreenDump = noScreenDump;
        startInstrument(options);
        const QString device =
            missingDevice ? m_dir->filePath(QStringLiteral("ttyNone")) : m_vna->DevicePath();
        Run r;
        run({QStringLiteral("capture"), QStringLiteral("-p"), device, QStringLiteral("-o"),
             QStringLiteral("x.png")},
            r);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(r.exitCode, int(ExitNoScreen));
        // With nothing on standard output, a script that reads the file name from there gets none
        // after a failure.
        QVERIFY(r.out.isEmpty());
        QVERIFY2(QString::fromLocal8Bit(r.err).contains(said, Qt::CaseInsensitive), r.err.constData());
        QCOMPARE(filesLeft(), QStringList{});
    }

    // The one line that says how to get access, for a device owned by someone else.
    void refusedPortSaysWhatToDo() {
        // An ordinary user cannot give a file away, so without root the situation cannot be set
        // up.
        if (::geteuid() != 0)
            QSKIP("giving the device to another user needs root");
        startInstrument({});
        const QByteArray device = QFile::encodeName(m_vna->DevicePath());
        // Mode 0600 leaves access to the new owner alone. The child still runs as root, but as
        // neither owner nor holder of the override it is refused.
        QVERIFY(::chown(device.constData(), 65534, 65534) == 0 && ::chmod(device.constData(), 0600) == 0);
        Run r;
        // The last argument is essential: with its override in place, root would open the device
        // and the capture would succeed.
        run({QStringLiteral("capture"), QStringLiteral("-p"), m_vna->DevicePath()}, r, true);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(r.exitCode, int(ExitNoScreen));
        // One line end means one line of advice, with nothing printed around it.
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY2(r.err.contains("udev rule") && r.err.contains("usermod -aG"), r.err.constData());
    }

    // Wrong usage is refused before the port is touched.
    void badUsageExitsTwo_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        QTest::newRow("unknown option") << QStringList{"capture", "--colour"} << "colour";
        QTest::newRow("unknown model") << QStringList{"capture", "-m", "H 5"} << "H 5";
        // 0 and 5 lie just outside the accepted range; capturesTheScreen uses scales 1 to 4.
        QTest::newRow("scale 0") << QStringList{"capture", "--scale", "0"} << "scale";
        QTest::newRow("scale 5") << QStringList{"capture", "--scale", "5"} << "scale";
        QTest::newRow("scale not a number") << QStringList{"capture", "--scale", "two"} << "scale";
        QTest::newRow("stray argument") << QStringList{"capture", "shot.png"} << "shot.png";
        QTest::newRow("option without its value") << QStringList{"capture", "-o"} << "-o";
        QTest::newRow("unknown command") << QStringList{"grab"} << "grab";
        QTest::newRow("unknown option of ports") << QStringList{"ports", "--all"} << "all";
        // --help stands alone; the help for a command is asked for after the command's name.
        QTest::newRow("help with extras") << QStringList{"--help", "capture"} << "--help";
    }
    void badUsageExitsTwo() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        startInstrument({});
        // The port goes in directly after the command: "capture --scale 0" becomes "capture -p
        // DEVICE --scale 0". A program that opened the port before checking its options would then
        // be noticed in m_heard. Inserting at the front also keeps "-o" last, where it lacks its
        // value.
        if (arguments.first() == QLatin1String("capture"))
            arguments =
                QStringList{arguments.first(), QStringLiteral("-p"), m_vna->DevicePath()} + arguments.mid(1);
        Run r;
        run(arguments, r);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(r.exitCode, int(ExitUsage));
        QVERIFY(r.out.isEmpty());
        QVERIFY2(QString::fromLocal8Bit(r.err).contains(said), r.err.constData());
        QTest::qWait(100); // anything sent would have arrived by now
        QCOMPARE(m_heard, QStringList{});
    }

    // The three rows fail for different reasons: no right to write, no folder to write into, and a
    // name already taken by a folder.
    void unwritableExitsThree_data() {
        QTest::addColumn<QString>("output");
        QTest::newRow("read-only folder") << "locked/shot.png";
        QTest::newRow("missing folder") << "gone/shot.png";
        QTest::newRow("a folder as the file") << "locked";
    }
    void unwritableExitsThree() {
        QFETCH(QString, output);
        QDir(m_dir->path()).mkdir(QStringLiteral("locked"));
        // Read and search rights without write: the folder can be entered, but no file can be
        // created in it.
        QFile::setPermissions(m_dir->filePath(QStringLiteral("locked")),
                              QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
        FakeInstrument::Options options;
        options.family = StandInFamily::TinySa;
        startInstrument(options);
        Run r;
        // The override is dropped here as well, or root would write into the locked folder and the
        // first row would fail.
        run({QStringLiteral("capture"), QStringLiteral("-p"), m_vna->DevicePath(), QStringLiteral("-o"),
             output},
            r, true);
        // Write permission comes back before any check can leave the function, so that cleanup()
        // can empty the folder even if a file did get in.
        QFile::setPermissions(m_dir->filePath(QStringLiteral("locked")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (QTest::currentTestFailed())
            return;
        // A code of its own tells a script that the screen was not the problem, but the place to
        // save it.
        QCOMPARE(r.exitCode, int(ExitNotWritten));
        QVERIFY(r.out.isEmpty());
        QVERIFY2(QString::fromLocal8Bit(r.err).contains(output), r.err.constData());
        // The missing folder must not have been created on the way, and no partly written file may
        // lie beside "locked".
        QCOMPARE(filesLeft(), QStringList{QStringLiteral("locked")});
        QCOMPARE(QDir(m_dir->filePath(QStringLiteral("locked")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});
    }

    void helpAndVersion_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        // The version macro is a string literal that the compiler joins with its neighbours, so
        // the program and this test have to be built with the same version header.
        QTest::newRow("--version") << QStringList{"--version"}
                                   << "PanelSnap " PANELSNAP_VERSION "\nLicence GPL-3.0-or-later";
        QTest::newRow("-v") << QStringList{"-v"} << "PanelSnap " PANELSNAP_VERSION "\nLicence GPL-3.0-or-later";
        QTest::newRow("--help names the commands") << QStringList{"--help"} << "ports";
        QTest::newRow("capture --help names its options")
            << QStringList{"capture", "--help"} << "--scale <N>";
        QTest::newRow("ports --help") << QStringList{"ports", "-h"} << "--probe";
    }
    void helpAndVersion() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        Run r;
        run(arguments, r);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(QString::fromLocal8Bit(r.out).contains(said), r.out.constData());
        if (said.endsWith(u'\n'))
            QCOMPARE(QString::fromLocal8Bit(r.out), said);
    }

    // The machine's own ports: no instrument is expected on a build machine.
    void withoutAnInstrumentNamesThePortsSeen() {
        const QList<SerialPortEntry> ports = availableSerialPorts();
        // With a real instrument attached, "capture" without -p would find it and succeed, so
        // there would be nothing to check.
        if (!firstInstrumentPort(ports).isEmpty())
            QSKIP("an instrument is plugged in here");
        Run r;
        run({QStringLiteral("capture")}, r);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(r.exitCode, int(ExitNoScreen));
        QVERIFY(r.out.isEmpty());
        // The error has to name each port that was seen. On a machine without ports the loop
        // checks nothing.
        for (const SerialPortEntry& port : ports)
            QVERIFY2(QString::fromLocal8Bit(r.err).contains(port.device), r.err.constData());
        run({QStringLiteral("ports")}, r);
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = QString::fromLocal8Bit(r.out).split(u'\n', Qt::SkipEmptyParts);
        // One line for each port and no heading. The equal sizes also keep ports[i] in range
        // below, since a failed comparison returns here.
        QCOMPARE(lines.size(), ports.size());
        // The order must match too, so the ports must not change between the listing above and the
        // program's own.
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(lines[i], portLine(ports[i]));
    }

    // `ports --probe` for one device; in this process, where the stand-in answers.
    void probesAPort() {
        FakeInstrument::Options options;
        options.family = StandInFamily::TinySaUltra;
        startInstrument(options);
        QVERIFY2(probePort(m_vna->DevicePath()).contains(QStringLiteral("ZS407")),
                 qPrintable(m_heard.join(u'|')));
        options.silent = true;
        startInstrument(options);
        QCOMPARE(probePort(m_vna->DevicePath()), QStringLiteral("no instrument answered"));
        // A device that cannot be opened yields a text as well, not an exception, so a list of
        // ports can go on to the next line.
        QVERIFY(
            probePort(m_dir->filePath(QStringLiteral("ttyNone"))).contains(QStringLiteral("no such device")));
    }

    void choosesTheFirstInstrument() {
        // A vid of 0 describes a port that is not USB: the descriptor's first field is then false.
        const auto port = [](const char* device, quint16 vid, quint16 pid, const char* product) {
            return SerialPortEntry{QString::fromLatin1(device), UsbDescriptor{vid != 0, vid, pid, QString(),
                                                                              QString::fromLatin1(product)}};
        };
        // The order matters. A plain serial port and a USB serial adapter come before the first
        // instrument, and a second instrument follows it, so neither "the first port" nor "the
        // last match" gives the expected answer.
        const QList<SerialPortEntry> ports{
            port("/dev/ttyS0", 0, 0, ""), port("/dev/ttyUSB0", 0x0403, 0x6001, "FT232R USB UART"),
            port("/dev/ttyACM0", 0x0483, 0x5740, "tinySA4"), port("/dev/ttyACM1", 0x04b4, 0x0008, "")};
        QCOMPARE(firstInstrumentPort(ports), QStringLiteral("/dev/ttyACM0"));
        // Four fields parted by tabs: device, the two USB numbers in four hex digits each, product
        // name and model.
        QCOMPARE(portLine(ports[2]), QStringLiteral("/dev/ttyACM0\t0483:5740\ttinySA4\ttinySA Ultra"));
        // A missing field is written as a dash, so a script can count on the same number of
        // columns.
        QCOMPARE(portLine(ports[0]), QStringLiteral("/dev/ttyS0\t-\t-\t-"));
        // The USB numbers are enough to name the model when the product name is empty.
        QCOMPARE(portLine(ports[3]), QStringLiteral("/dev/ttyACM1\t04b4:0008\t-\tNanoVNA V2 / LiteVNA"));
        // The first two ports, neither of which is an instrument.
        const QList<SerialPortEntry> none = ports.mid(0, 2);
        QCOMPARE(firstInstrumentPort(none), QString());
        // The message lists the ports that were passed over, in their order, so a user can pick
        // one by hand.
        QVERIFY(noInstrumentMessage(none).contains(QStringLiteral("/dev/ttyS0, /dev/ttyUSB0")));
    }

    void modelNames() {
        for (int i = 0; i < modelCount(); ++i) {
            const QString name = QString::fromUtf8(modelAt(i).settingsName);
            QCOMPARE(modelFromName(name.toUpper()), std::optional<int>(i));
            QCOMPARE(modelFromName(name.toLower()), std::optional<int>(i));
        }
        // The empty optional stands for a model left to the instrument; it is not an error, unlike
        // the unknown name below.
        QCOMPARE(modelFromName(QStringLiteral("AUTO")), std::optional<int>());
        QVERIFY_THROWS_EXCEPTION(PanelError, modelFromName(QStringLiteral("H5")));
    }
};

// The stand-in draws its screen with fonts: this process needs a GUI application; the child does not.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
