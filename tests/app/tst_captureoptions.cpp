// SPDX-License-Identifier: GPL-3.0-or-later
// What `panelsnap capture` takes and how it words what went wrong: model names, output names,
// standard output, device paths, and advice that speaks of options, not of the window.
#include "app/capturecommand.h"
#include "app/commandline.h"
#include "app/ui/failuretext.h"
#include "decode/models.h"
#include "decode/types.h"
#include "fake_instrument.h"
#include "support/heardstandin.h"
#include "support/programrun.h"
#include "standinfamily.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Run = ProgramRun;

// The port is fixed because rows further down quote it: "Could not open device /dev/ttyACM0"
// matches this path and no other. The two counts stay 0 for reasons that carry no sizes.
CaptureFailure failure(CaptureFailure::Reason reason, qint64 received = 0, qint64 expected = 0) {
    CaptureFailure f{reason, QStringLiteral("/dev/ttyACM0")};
    f.received = received;
    f.expected = expected;
    return f;
}

} // namespace

class TestCaptureOptions : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeInstrument> m_vna;
    QStringList m_heard;

    void startInstrument(const FakeInstrument::Options& options) {
        m_vna = startHeardStandIn(options, &m_heard);
    }

    // Runs panelsnap in the temporary folder, without a display; the stand-in answers from this
    // test's event loop meanwhile.
    void run(const QStringList& arguments, Run& result) {
        // A failing QVERIFY2 returns from this function, not from the test that called it, so
        // callers look at QTest::currentTestFailed() before they use the result. The macro also
        // needs a void function, which is why the result goes out by reference.
        result = runWithoutDisplay(QStringLiteral(PANELSNAP_EXECUTABLE), arguments, m_dir->path());
        QVERIFY2(result.finished, "panelsnap did not finish");
    }

    // Hidden files are listed too, so a leftover whose name begins with a point also fails the
    // comparison. Folders are not listed.
    QStringList filesLeft() const {
        return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    // Qt Test calls this before each test function, and again before each row of its data, so rows
    // never see one another's files.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // One object serves all the tests; without this, commands heard in an earlier test would
        // fail a later check that nothing was sent.
        m_heard.clear();
    }
    void cleanup() {
        m_vna.reset();
        m_dir.reset();
    }

    // Every name a user meets: settings names, captions, the stand-in's family names.
    void everyKnownNameFindsItsModel() {
        for (int i = 0; i < modelCount(); ++i) {
            for (const QString& name :
                 {QString::fromUtf8(modelAt(i).settingsName), QString::fromUtf8(modelAt(i).caption)}) {
                // The name as spelled, in capitals and in small letters must all give the same
                // index, so case never decides.
                QCOMPARE(modelFromName(name), std::optional<int>(i));
                QCOMPARE(modelFromName(name.toUpper()), std::optional<int>(i));
                QCOMPARE(modelFromName(name.toLower()), std::optional<int>(i));
            }
        }
        // Dereferenced at once: the model table must hold an entry whose settings name is V2.
        const int v2 = *findModelBySettingsName(QStringLiteral("V2"));
        for (const StandInFamilyInfo& family : standInFamilies()) {
            const QString name = QString::fromLatin1(family.cliName);
            // The app serves every V2-protocol instrument under one model.
            const int expected = family.model.value_or(v2);
            QCOMPARE(modelFromName(name), std::optional<int>(expected));
            QCOMPARE(modelFromName(name.toLower()), std::optional<int>(expected));
            QCOMPARE(modelFromName(QString::fromUtf8(family.caption)), std::optional<int>(expected));
        }
        // The space may be left out as well: "h4" finds the same model as "H 4".
        QCOMPARE(modelFromName(QStringLiteral("h4")), findModelBySettingsName(QStringLiteral("H 4")));
        // "Auto" is a valid name that gives an empty optional, meaning no model is fixed. An
        // unknown name throws instead, so the two cannot be confused.
        QCOMPARE(modelFromName(QStringLiteral("Auto")), std::optional<int>());
        // Near misses are refused, not guessed at: "F" merely begins "F v3.1" and "F v2.2", and
        // "tinySA Ultra Plus" merely begins with a known name. The empty string does not count as
        // "Auto" either.
        for (const char* unknown : {"H 5", "F", "", "tinySA Ultra Plus"})
            QVERIFY_THROWS_EXCEPTION(PanelError, modelFromName(QLatin1String(unknown)));
    }

    void outputNames_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("written"); // empty: refused
        QTest::newRow("no extension") << "noext"
                                      << "noext.png";
        // The point in the folder name must not count. Searching the whole path for the last point
        // would take "d/shot" for an extension and refuse the name.
        QTest::newRow("no extension, in a folder") << "out.d/shot"
                                                   << "out.d/shot.png";
        // An empty extension is completed with the point already there, so the result is not
        // "shot..png".
        QTest::newRow("ends in a point") << "shot."
                                         << "shot.png";
        QTest::newRow("png") << "a.png"
                             << "a.png";
        // The extension is matched without regard to case, but the name is kept as typed.
        QTest::newRow("JPEG in capitals") << "a.JPEG"
                                          << "a.JPEG";
        QTest::newRow("bmp") << "a.bmp"
                             << "a.bmp";
        // The dash passes through unchanged; treated as a name without extension it would become a
        // file called "-.png".
        QTest::newRow("standard output") << "-"
                                         << "-";
        QTest::newRow("gif") << "a.gif"
                             << "a.gif";
        QTest::newRow("webp is not written") << "a.webp"
                                             << "";
        // Whatever follows the last point is taken as the extension, so "sweep.1" is refused and
        // not completed to "sweep.1.png".
        QTest::newRow("nor any other") << "sweep.1"
                                       << "";
    }
    void outputNames() {
        QFETCH(QString, given);
        QFETCH(QString, written);
        // An empty expected name marks a row where outputFileName must throw.
        if (written.isEmpty())
            QVERIFY_THROWS_EXCEPTION(PanelError, outputFileName(given));
        else
            QCOMPARE(outputFileName(given), written);
    }

    // The same facts, each front end with its own advice.
    void adviceSpeaksOfTheFrontEnd_data() {
        QTest::addColumn<CaptureFailure>("failure");
        QTest::addColumn<bool>("modelNamed");
        QTest::addColumn<QStringList>("window");
        QTest::addColumn<QStringList>("commandLine");
        using R = CaptureFailure::Reason;
        // 2 and 4 are positions in the model table, so inserting a model ahead of them changes the
        // sizes these rows use. The test sets options.model to the same 4 when a row has a model
        // named.
        const qint64 h4 = modelAt(2).frame.pixelBytes(), tiny = modelAt(4).frame.pixelBytes();
        // 2 * 800 * 480 is 768000 bytes, at two bytes a pixel. Two NanoVNA-F models fit that size,
        // so the command line has to offer both, in quotes because the names contain a space.
        QTest::newRow("another model's frame")
            << failure(R::WrongSize, 2 * 800 * 480, tiny) << true
            << QStringList{"768000 pixel bytes", "NanoVNA-F models", "\"Hardware\""}
            << QStringList{"768000 pixel bytes", "-m \"F v3.1\" or -m \"F v2.2\""};
        QTest::newRow("a size two families send")
            << failure(R::WrongSize, h4, tiny) << true
            << QStringList{"NanoVNA-H 4 or tinySA Ultra", "\"Hardware\""}
            << QStringList{"-m \"H 4\" or -m \"tinySA Ultra\""};
        QTest::newRow("silent, model named")
            << failure(R::NoAnswer) << true << QStringList{"did not answer", "\"Hardware\"", "switched on"}
            << QStringList{"did not answer", "/dev/ttyACM0", "-p names its port and -m its model"};
        // The full stop belongs to the expected text: with a model named the sentence goes on "and
        // -m its model", and this fragment would not match.
        QTest::newRow("silent, model left to the instrument")
            << failure(R::NoAnswer) << false << QStringList{"did not answer"}
            << QStringList{"did not answer", "-p names its port."};
        // The window breaks the line after the path where the command line puts a colon, which
        // keeps the latter on one line.
        QTest::newRow("no such device") << failure(R::NoSuchDevice) << false
                                        << QStringList{"Could not open device /dev/ttyACM0\n", "device box"}
                                        << QStringList{"Could not open device /dev/ttyACM0: ", "-p names it"};
        QTest::newRow("stopped part-way")
            << failure(R::Stopped, 1000, 153600) << false
            << QStringList{"1,000 of 153,600", "\"Get screenshot\""} << QStringList{"run the capture again"};
        QTest::newRow("port not open") << failure(R::PortNotOpen) << false << QStringList{"\"Open COM port\""}
                                       << QStringList{"not open"};
    }
    void adviceSpeaksOfTheFrontEnd() {
        QFETCH(CaptureFailure, failure);
        QFETCH(bool, modelNamed);
        QFETCH(QStringList, window);
        QFETCH(QStringList, commandLine);
        // A default-constructed QLocale is a copy of the current default, kept here to be put
        // back.
        const QLocale before;
        // The counts are grouped by the default locale; "1,000 of 153,600" needs the comma
        // whatever the machine is set to.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        CaptureOptions options;
        if (modelNamed)
            options.model = 4;
        const QString windowText = windowFailureText(failure);
        const QString commandLineText = commandLineFailureText(failure, options);
        // Restored before the first check, because a failing check returns at once and would leave
        // later tests with the changed locale.
        QLocale::setDefault(before);
        for (const QString& part : window)
            QVERIFY2(windowText.contains(part), qPrintable(windowText));
        for (const QString& part : commandLine)
            QVERIFY2(commandLineText.contains(part), qPrintable(commandLineText));
        // The leading space limits the search to options; a hyphen inside a word does not match.
        QVERIFY2(!windowText.contains(QStringLiteral(" -m")) && !windowText.contains(QStringLiteral(" -p")),
                 qPrintable(windowText));
        QVERIFY2(!commandLineText.contains(QStringLiteral("Hardware")) &&
                     !commandLineText.contains(QStringLiteral("Open COM port")),
                 qPrintable(commandLineText));
        QVERIFY2(!commandLineText.contains(u'\n'), qPrintable(commandLineText));
    }

    // The picture alone on standard output, PNG, for a pipe.
    void dashWritesToStandardOutput() {
        FakeInstrument::Options options;
        options.family = StandInFamily::TinySa;
        startInstrument(options);
        Run r;
        run({QStringLiteral("capture"), QStringLiteral("-p"), m_vna->DevicePath(), QStringLiteral("-o"),
             QStringLiteral("-")},
            r);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(r.exitCode, int(ExitWritten));
        QVERIFY(r.out.startsWith("\x89PNG\r\n"));
        QCOMPARE(QImage::fromData(r.out, "PNG").convertToFormat(QImage::Format_RGB32),
                 m_vna->Screen().convertToFormat(QImage::Format_RGB32));
        // No file may appear either, not even one called "-".
        QCOMPARE(filesLeft(), QStringList{});
    }

    void nameWithoutExtensionGetsPng() {
        FakeInstrument::Options options;
        options.family = StandInFamily::TinySa;
        startInstrument(options);
        Run r;
        run({QStringLiteral("capture"), QStringLiteral("-p"), m_vna->DevicePath(), QStringLiteral("-o"),
             QStringLiteral("noext")},
            r);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(r.exitCode, int(ExitWritten));
        // What the program prints is the full path with the added extension, so a script learns
        // the real name.
        QCOMPARE(QString::fromLocal8Bit(r.out).trimmed(), m_dir->filePath(QStringLiteral("noext.png")));
        QCOMPARE(filesLeft(), QStringList{QStringLiteral("noext.png")});
    }

    // Refused before the port is touched.
    void unwrittenExtensionIsUsageError() {
        startInstrument({});
        Run r;
        run({QStringLiteral("capture"), QStringLiteral("-p"), m_vna->DevicePath(), QStringLiteral("-o"),
             QStringLiteral("a.tiff")},
            r);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(r.exitCode, int(ExitUsage));
        QVERIFY2(r.err.contains(".tiff"), r.err.constData());
        QVERIFY(r.out.isEmpty());
        // The program has ended, but bytes it sent would reach m_heard only when this event loop
        // runs. Without the wait an empty list would prove nothing.
        QTest::qWait(100);
        QCOMPARE(m_heard, QStringList{});
        QCOMPARE(filesLeft(), QStringList{});
    }

    // A path with a slash opens as given; it is not looked up in /dev.
    void pathWithSlashOpensAsGiven_data() {
        QTest::addColumn<QString>("device");
        QTest::newRow("./x") << "./vna";
        QTest::newRow("links/x") << "links/vna";
    }
    void pathWithSlashOpensAsGiven() {
        QFETCH(QString, device);
        FakeInstrument::Options options;
        options.family = StandInFamily::TinySa;
        startInstrument(options);
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("links")));
        m_vna->MakeLink(m_dir->filePath(device));
        Run r;
        run({QStringLiteral("capture"), QStringLiteral("-p"), device, QStringLiteral("-m"),
             QStringLiteral("tinysa"), QStringLiteral("-o"), QStringLiteral("shot.png")},
            r);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(r.exitCode == int(ExitWritten), r.err.constData());
        QCOMPARE(QImage(m_dir->filePath(QStringLiteral("shot.png"))).size(), m_vna->Screen().size());
    }

    // Against the real program: the advice names options, never the window's controls.
    void failuresNameTheOptions_data() {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("said");
        // A NanoVNA-F is not identified when named, so the H 4's frame meets it.
        QTest::newRow("another instrument than named")
            << false << "F v3.1" << QStringList{"307200 pixel bytes", "-m \"H 4\""};
        QTest::newRow("silent port") << true << "auto" << QStringList{"did not answer", "-p"};
    }
    void failuresNameTheOptions() {
        QFETCH(bool, silent);
        QFETCH(QString, model);
        QFETCH(QStringList, said);
        FakeInstrument::Options options;
        // The H 4 sends 480 x 320 pixels of two bytes, 307200 in all. In the first row that does
        // not fit the named F v3.1, and the advice has to lead back to "H 4".
        options.family = StandInFamily::NanoVnaH4;
        options.silent = silent;
        startInstrument(options);
        Run r;
        run({QStringLiteral("capture"), QStringLiteral("-p"), m_vna->DevicePath(), QStringLiteral("-m"),
             model, QStringLiteral("-o"), QStringLiteral("x.png")},
            r);
        if (QTest::currentTestFailed())
            return;
        // Both rows end with the same code, though in the first a whole frame did arrive: a frame
        // that does not fit the named model is no screen.
        QCOMPARE(r.exitCode, int(ExitNoScreen));
        const QString err = QString::fromLocal8Bit(r.err);
        for (const QString& part : said)
            QVERIFY2(err.contains(part), r.err.constData());
        QVERIFY2(!err.contains(QStringLiteral("Hardware")), r.err.constData());
    }

    // The help says every sentence to its end and tells how to reach each command's options.
    void helpIsWhole() {
        Run r;
        run({QStringLiteral("--help")}, r);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(r.exitCode, 0);
        const QString help = QString::fromLocal8Bit(r.out);
        QVERIFY2(
            help.contains(QStringLiteral("\"panelsnap COMMAND --help\" lists the options of a command.")),
            r.out.constData());
        // A line that ends in a possessive would be a sentence broken off before its noun.
        for (const QString& line : help.split(u'\n'))
            QVERIFY2(!line.trimmed().endsWith(QStringLiteral("'s")), qPrintable(line));
        run({QStringLiteral("capture"), QStringLiteral("--help")}, r);
        const QString capture = QString::fromLocal8Bit(r.out);
        for (const char* part : {"standard output", "H4", "opens as given", ".png"})
            QVERIFY2(capture.contains(QLatin1String(part)), r.out.constData());
    }
};

// The class with Q_OBJECT lives in this source file, so the generated moc code has to be included
// below it.
QTEST_MAIN(TestCaptureOptions)
#include "tst_captureoptions.moc"
