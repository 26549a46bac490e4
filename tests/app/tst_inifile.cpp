// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/inifile.h"
#include "decode/types.h"
#include "support/readonlydir.h"
#include "support/testutil.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A child of this test, started with these set, writes its keys and ends: a second process on
// the same file.
const char writerFileVariable[] = "PANELSNAP_TEST_INI_WRITER";
// The name serves as both the section and the value the child writes, so an entry that ends up in
// another writer's section can be told by its value.
const char writerNameVariable[] = "PANELSNAP_TEST_INI_WRITER_NAME";
// Used by the child that writes and by the parent that checks, which are the same program: Key0 to
// Key39 for each writer.
constexpr int keysPerWriter = 40;

QString writtenKey(int i) {
    return QStringLiteral("Key%1").arg(i);
}

// What a child process does in place of the tests. One IniFile is kept for all 40 writes, so its
// copy of the file grows old whenever another child writes; each writeString has to take in the
// others' keys before it saves. A write that throws ends the child with 1, which the parent sees
// as its exit code.
int runWriter() {
    IniFile ini(qEnvironmentVariable(writerFileVariable));
    const QString section = qEnvironmentVariable(writerNameVariable);
    try {
        for (int i = 0; i < keysPerWriter; ++i)
            ini.writeString(section, writtenKey(i), section);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

// The tests work on real files and compare whole contents byte by byte, since the form of the file
// matters as much as the values. They cover reading, the form a write gives the file, encodings,
// refused and failed writes, and several writers on one file. An IniFile holds a copy of the file
// in memory, so many tests check both that copy and a fresh one read from disk.
class TestIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The folder lasts for the whole class and the path is the same on each call, so a test or row
    // replaces the file of the one before. Tests that need a file not to exist yet use names of
    // their own.
    QString Write(const QByteArray& content) {
        const QString path = m_dir.filePath(QStringLiteral("PanelSnap.ini"));
        WriteWholeFile(path, content);
        return path;
    }
    static QByteArray Read(const QString& path) { return ReadWholeFile(path); }

private slots:
    void readsText_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // No row has this text in its file, so getting it back can only mean the entry was not
        // found, as opposed to found and empty.
        const QString def = QStringLiteral("DEFAULT");
        QTest::newRow("plain") << QByteArray("[VNA type]\r\nType=H 4\r\n") << "VNA type"
                               << "Type"
                               << "H 4";
        QTest::newRow("blanks around = and line")
            << QByteArray("  [VNA type]  \n  Type  =  tinySA  \n") << "VNA type"
            << "Type"
            << "tinySA";
        QTest::newRow("section and key in other case") << QByteArray("[vna TYPE]\nTYPE=Tavro\n") << "VNA type"
                                                       << "Type"
                                                       << "Tavro";
        QTest::newRow("double quotes stripped") << QByteArray("[VNA type]\nType=\"H 4\"\n") << "VNA type"
                                                << "Type"
                                                << "H 4";
        QTest::newRow("apostrophes stripped") << QByteArray("[COM]\nPort='/dev/ttyACM0'\n") << "COM"
                                              << "Port"
                                              << "/dev/ttyACM0";
        // Quotes are stripped only as a matching pair.
        QTest::newRow("mixed quotes kept") << QByteArray("[COM]\nPort=\"COM3'\n") << "COM"
                                           << "Port"
                                           << "\"COM3'";
        // A single quote is both the first and the last character of the value; taking it for a
        // pair would strip one character twice.
        QTest::newRow("lone quote kept") << QByteArray("[COM]\nPort=\"\n") << "COM"
                                         << "Port"
                                         << "\"";
        QTest::newRow("empty value is empty text") << QByteArray("[COM]\nPort=\n") << "COM"
                                                   << "Port"
                                                   << "";
        QTest::newRow("missing key gives default") << QByteArray("[COM]\nBaud=9600\n") << "COM"
                                                   << "Port" << def;
        QTest::newRow("missing section gives default") << QByteArray("[Other]\nPort=COM1\n") << "COM"
                                                       << "Port" << def;
        // The search ends at the first [COM], which has only Baud. Port in the second [COM] is not
        // found, so sections of the same name are not merged on reading.
        QTest::newRow("first matching section counts")
            << QByteArray("[COM]\nBaud=1\n[COM]\nPort=COM2\n") << "COM"
            << "Port" << def;
        QTest::newRow("first matching key counts") << QByteArray("[COM]\nPort=COM1\nport=COM2\n") << "COM"
                                                   << "Port"
                                                   << "COM1";
        QTest::newRow("comment is no entry") << QByteArray("[COM]\n;Port=COM1\n") << "COM"
                                             << "Port" << def;
        // The line is split at its first equals sign: key Port, value a=b.
        QTest::newRow("value keeps later =") << QByteArray("[COM]\nPort=a=b\n") << "COM"
                                             << "Port"
                                             << "a=b";
        QTest::newRow("entry before any section ignored") << QByteArray("Port=COM1\n[COM]\n") << "COM"
                                                          << "Port" << def;
        // The three bytes EF BB BF come before the bracket. Were they kept, the line would not
        // begin with [ and the section would be lost.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[COM]\r\nPort=COM4\r\n") << "COM"
                                         << "Port"
                                         << "COM4";
        // Empty content tells the test to use a path where there is no file; reading that must
        // give the default, not an error.
        QTest::newRow("no file") << QByteArray() << "COM"
                                 << "Port" << def;
    }
    void readsText() {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString path =
            content.isEmpty() ? m_dir.filePath(QStringLiteral("absent.ini")) : Write(content);
        QCOMPARE(IniFile(path).readString(section, key, QStringLiteral("DEFAULT")), expected);
    }

    // Only the first character of the value counts, and only 1 means true: "1abc" is true, while
    // "true", "yes" and "2" are false even where the default is true. An empty value gives the
    // default, and quotes are stripped before the look at the first character.
    void readsBool_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << QByteArray("1") << false << true;
        QTest::newRow("0") << QByteArray("0") << true << false;
        QTest::newRow("1 and more") << QByteArray("1abc") << false << true;
        QTest::newRow("word true") << QByteArray("true") << true << false;
        QTest::newRow("word yes") << QByteArray("yes") << true << false;
        QTest::newRow("digit 2") << QByteArray("2") << true << false;
        QTest::newRow("empty gives default true") << QByteArray("") << true << true;
        QTest::newRow("empty gives default false") << QByteArray("") << false << false;
        QTest::newRow("quoted 1") << QByteArray("\"1\"") << false << true;
    }
    void readsBool() {
        QFETCH(QByteArray, value);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        const IniFile ini(Write("[Picture]\nResize=" + value + "\n"));
        QCOMPARE(ini.readBool(QStringLiteral("Picture"), QStringLiteral("Resize"), defaultValue), expected);
        // A key that isn't there gives the default in each row, whatever the value beside it.
        QCOMPARE(ini.readBool(QStringLiteral("Picture"), QStringLiteral("Missing"), defaultValue),
                 defaultValue);
    }

    // A write brings the whole file into one form: blanks around names and values go, lines end in
    // CRLF, and one empty line stands between sections. Comments and lines that are no entries
    // stay in place.
    void writesTheFileForm() {
        const QString path =
            Write("  [COM]  \n; the instrument\n\n Port = COM3 \nweird line\n[VNA type]\nType=H 4\n");
        IniFile ini(path);
        // Section and key are matched without regard to case, and the file's own spelling stays:
        // "Type" is not turned into "TYPE".
        ini.writeString(QStringLiteral("vna type"), QStringLiteral("TYPE"), QStringLiteral("tinySA"));
        // There is no such section yet, so it is added at the end of the file; false is stored as
        // 0.
        ini.writeBool(QStringLiteral("Picture"), QStringLiteral("Resize"), false);
        // A new key goes after the last line of its section, here below "weird line", not at the
        // end of the file.
        ini.writeString(QStringLiteral("COM"), QStringLiteral("Baud"), QStringLiteral("9600"));
        QCOMPARE(Read(path),
                 QByteArray("[COM]\r\n; the instrument\r\nPort=COM3\r\nweird line\r\nBaud=9600\r\n\r\n"
                            "[VNA type]\r\nType=tinySA\r\n\r\n"
                            "[Picture]\r\nResize=0\r\n"));
        // What was written reads back from a fresh copy.
        QCOMPARE(IniFile(path).readString(QStringLiteral("VNA type"), QStringLiteral("Type"), QString()),
                 QStringLiteral("tinySA"));
    }

    void firstWriteCreatesTheFile() {
        const QString path = m_dir.filePath(QStringLiteral("new.ini"));
        IniFile ini(path);
        // Opening an IniFile on a missing path creates nothing; only a write does.
        QVERIFY(!QFile::exists(path));
        ini.writeString(QStringLiteral("VNA type"), QStringLiteral("Type"), QStringLiteral("F v3.1"));
        QCOMPARE(Read(path), QByteArray("[VNA type]\r\nType=F v3.1\r\n"));
    }

    // A line break inside a section, key or value would become further lines of the file. The
    // first row's value, read back, would give a second section with a Type nobody chose.
    void lineBreakIsRefused_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("pasted line feed in a value") << "COM"
                                                     << "Port"
                                                     << "/dev/ttyACM0\n[VNA type]\nType=tinySA";
        QTest::newRow("carriage return in a value") << "COM"
                                                    << "Port"
                                                    << "COM3\rBaud=1";
        // A break at the very end is refused as well, though trimming blanks could have removed
        // it.
        QTest::newRow("CRLF at the end of a value") << "COM"
                                                    << "Port"
                                                    << "COM3\r\n";
        QTest::newRow("line feed in a key") << "COM"
                                            << "Port\nType"
                                            << "COM3";
        QTest::newRow("line feed in a section") << "COM]\n[VNA type"
                                                << "Type"
                                                << "tinySA";
    }
    void lineBreakIsRefused() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QByteArray before("[COM]\r\nPort=COM5\r\n");
        const QString path = Write(before);
        IniFile ini(path);
        // A refused text must change neither the file nor the copy in memory. That differs from a
        // write that fails on disk, after which the copy keeps the new value.
        QVERIFY_THROWS_EXCEPTION(PanelError, ini.writeString(section, key, value));
        QCOMPARE(Read(path), before);
        QCOMPARE(ini.serialize(), before);
        QCOMPARE(IniFile(path).readString(QStringLiteral("VNA type"), QStringLiteral("Type"), QString()),
                 QString());
    }

    // F6 and DF are ö and ß in Latin-1 but no valid UTF-8, which is how the encoding can be told.
    // The literal is split before the e because C++ would otherwise read it as one more digit of
    // the hex escape.
    void latin1FileKeepsItsBytes() {
        // A port name saved by an editor in Latin-1: not UTF-8.
        const QString path = Write("[COM]\r\nPort=/dev/ttyUSB-Gr\xF6\xDF"
                                   "e\r\n\r\n[VNA type]\r\nType=H 4\r\n");
        IniFile ini(path);
        QCOMPARE(ini.readString(QStringLiteral("COM"), QStringLiteral("Port"), QString()),
                 QStringLiteral("/dev/ttyUSB-Größe"));
        // Another key is written, and the port's two bytes must come out as they went in, not as
        // UTF-8 pairs.
        ini.writeString(QStringLiteral("VNA type"), QStringLiteral("Type"), QStringLiteral("tinySA"));
        QCOMPARE(Read(path), QByteArray("[COM]\r\nPort=/dev/ttyUSB-Gr\xF6\xDF"
                                        "e\r\n\r\n[VNA type]\r\nType=tinySA\r\n"));

        // A value Latin-1 cannot hold: the file turns UTF-8, and both values still read back.
        ini.writeString(QStringLiteral("VNA type"), QStringLiteral("Type"), QStringLiteral("測定"));
        // A fresh copy has to work out the encoding again. The whole file must have been
        // converted: a single F6 left beside the new UTF-8 text would make the port unreadable or
        // spoil the type.
        IniFile again(path);
        QCOMPARE(again.readString(QStringLiteral("COM"), QStringLiteral("Port"), QString()),
                 QStringLiteral("/dev/ttyUSB-Größe"));
        QCOMPARE(again.readString(QStringLiteral("VNA type"), QStringLiteral("Type"), QString()),
                 QStringLiteral("測定"));
    }

    // The counterpart: ö and ß would fit into Latin-1, yet a file that came as UTF-8 keeps C3 B6
    // and C3 9F after a write.
    void utf8FileStaysUtf8() {
        const QString path = Write("[COM]\r\nPort=/dev/ttyUSB-Gr\xC3\xB6\xC3\x9F"
                                   "e\r\n");
        IniFile ini(path);
        QCOMPARE(ini.readString(QStringLiteral("COM"), QStringLiteral("Port"), QString()),
                 QStringLiteral("/dev/ttyUSB-Größe"));
        ini.writeString(QStringLiteral("COM"), QStringLiteral("Baud"), QStringLiteral("9600"));
        QCOMPARE(Read(path), QByteArray("[COM]\r\nPort=/dev/ttyUSB-Gr\xC3\xB6\xC3\x9F"
                                        "e\r\nBaud=9600\r\n"));
    }

    // Lines ahead of the first section belong to no section, and "=orphan value" has no key to be
    // found by. Both must be carried through a rewrite, with only the port changed.
    void notesAndEmptyKeysSurviveAWrite() {
        const QByteArray notes = "; my instrument is the blue one\r\nfree text\r\n\r\n";
        const QString path = Write(notes + "[COM]\r\n=orphan value\r\nPort=COM3\r\n");
        IniFile ini(path);
        ini.writeString(QStringLiteral("COM"), QStringLiteral("Port"), QStringLiteral("COM4"));
        QCOMPARE(Read(path), notes + "[COM]\r\n=orphan value\r\nPort=COM4\r\n");
    }

    // Here the mark isn't at the very start of the file, so a check of the first three bytes alone
    // would miss it and the section behind it.
    void byteOrderMarkAfterBlanks_data() {
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("blank lines before the mark") << QByteArray("\r\n\r\n");
        QTest::newRow("spaces before the mark") << QByteArray("  \t");
    }
    void byteOrderMarkAfterBlanks() {
        QFETCH(QByteArray, start);
        const QString path = Write(start + "\xEF\xBB\xBF[COM]\r\nPort=COM4\r\n");
        IniFile ini(path);
        QCOMPARE(ini.readString(QStringLiteral("COM"), QStringLiteral("Port"), QString()),
                 QStringLiteral("COM4"));
        ini.writeString(QStringLiteral("COM"), QStringLiteral("Baud"), QStringLiteral("9600"));
        // The write drops both the leading blanks and the mark.
        QCOMPARE(Read(path), QByteArray("[COM]\r\nPort=COM4\r\nBaud=9600\r\n"));
        // Reading the written file and serializing it again gives the same bytes, so a further
        // write would not alter its form.
        QCOMPARE(IniFile(path).serialize(), Read(path));
    }

    void writtenValueReadsAsTheFileWill() {
        // Found by fuzzing: blanks around a value stayed in memory but not in the file.
        const QString path = Write("[COM]\r\nPort=COM5\r\n");
        IniFile ini(path);
        // Read from a file, this value would lose its outer blanks and then its quotes. The copy
        // in memory must give the same COM6 at once, not only after a restart.
        ini.writeString(QStringLiteral("COM"), QStringLiteral("Port"), QStringLiteral("  \"COM6\" "));
        QCOMPARE(ini.readString(QStringLiteral("COM"), QStringLiteral("Port"), QString()),
                 QStringLiteral("COM6"));
        // The two copies are compared as bytes, so a difference that readString would hide still
        // shows.
        QCOMPARE(IniFile(path).serialize(), ini.serialize());
    }

    void failedWriteKeepsFileAndValue() {
        // A folder of its own, because it is made read-only and the shared one is needed by the
        // other tests.
        QTemporaryDir locked;
        const QString path = locked.filePath(QStringLiteral("PanelSnap.ini"));
        QVERIFY(WriteWholeFile(path, "[COM]\r\nPort=COM5\r\n"));
        // Read before the folder is locked; the guard below lives only as long as its block,
        // around the one write that has to fail.
        IniFile ini(path);
        {
            ReadOnlyDir guard(locked.path());
            QString message;
            try {
                ini.writeString(QStringLiteral("COM"), QStringLiteral("Port"), QStringLiteral("COM6"));
            } catch (const std::exception& e) {
                message = QString::fromStdString(e.what());
            }
            // Also fails if nothing was thrown, as the message is then empty.
            QVERIFY2(message.contains(path), qPrintable(message));
        }
        QCOMPARE(Read(path), QByteArray("[COM]\r\nPort=COM5\r\n"));
        // The file keeps the old port, while the object goes on with the new one, so the user's
        // choice holds for the running program.
        QCOMPARE(ini.readString(QStringLiteral("COM"), QStringLiteral("Port"), QString()),
                 QStringLiteral("COM6"));
    }

    void writersKeepEachOthersKeys() {
        // Two windows: each read the file before the other wrote.
        const QString path = Write("[COM]\r\nPort=COM5\r\n");
        IniFile first(path);
        IniFile second(path);
        first.writeString(QStringLiteral("COM"), QStringLiteral("Port"), QStringLiteral("COM6"));
        // This copy still has COM5 from before the first write. Saving it as it stands would undo
        // COM6, so a write has to put its change on top of what the file holds now.
        second.writeString(QStringLiteral("Window 2"), QStringLiteral("Port"), QStringLiteral("COM7"));
        // The same the other way round: the first copy has never seen [Window 2], which must
        // survive.
        first.writeString(QStringLiteral("VNA type"), QStringLiteral("Type"), QStringLiteral("H 4"));
        QCOMPARE(Read(path), QByteArray("[COM]\r\nPort=COM6\r\n\r\n[Window 2]\r\nPort=COM7\r\n\r\n"
                                        "[VNA type]\r\nType=H 4\r\n"));
        // A value the file already holds, though this copy had another, writes nothing.
        QFile::remove(path);
        WriteWholeFile(path, "[COM]\r\nPort=COM9\r\n");
        // The file is dated back a day so that a rewrite would show as a new time. Without that, a
        // rewrite within the same second would pass the comparison below, which is made in whole
        // seconds.
        const QDateTime before = QDateTime::currentDateTime().addDays(-1);
        {
            // Qt sets a file's time only while the file is open; the block closes it before the
            // write under test.
            QFile old(path);
            QVERIFY(old.open(QIODevice::ReadWrite) &&
                    old.setFileTime(before, QFileDevice::FileModificationTime));
        }
        second.writeString(QStringLiteral("COM"), QStringLiteral("Port"), QStringLiteral("COM9"));
        QCOMPARE(Read(path), QByteArray("[COM]\r\nPort=COM9\r\n"));
        QCOMPARE(QFileInfo(path).lastModified().toSecsSinceEpoch(), before.toSecsSinceEpoch());
        // The lock file is gone once the write is over, so the next writer finds the way free.
        QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));
    }

    // Four processes write 40 keys each to a file that doesn't exist at the start, so 160 entries
    // must be there in the end. Creating the file is part of the race.
    void processesWritingAtOnceLoseNothing() {
        const QString path = m_dir.filePath(QStringLiteral("shared.ini"));
        const QStringList names{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"),
                                QStringLiteral("Four")};
        std::vector<std::unique_ptr<QProcess>> writers;
        for (const QString& name : names) {
            auto writer = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(writerFileVariable), path);
            env.insert(QString::fromLatin1(writerNameVariable), name);
            writer->setProcessEnvironment(env);
            writer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Starts this same test program. main() finds the variable in the environment and
            // writes keys instead of running tests.
            writer->start(QCoreApplication::applicationFilePath(), {});
            writers.push_back(std::move(writer));
        }
        // Waiting begins only after all four were started; waiting inside the loop above would run
        // them one after another and test nothing. Each gets up to a minute.
        for (auto& writer : writers) {
            QVERIFY(writer->waitForFinished(60000));
            QCOMPARE(writer->exitCode(), 0);
        }
        const IniFile result(path);
        // A lost write shows as an empty text, since that is the default given here.
        for (const QString& name : names)
            for (int i = 0; i < keysPerWriter; ++i)
                QCOMPARE(result.readString(name, writtenKey(i), QString()), name);
    }

    void heldLockIsReported() {
        const QString path = Write("[COM]\r\nPort=COM5\r\n");
        // The test takes the lock under the name that IniFile uses, the path with .lock added, and
        // so plays another program in the middle of a write.
        QLockFile other(path + QStringLiteral(".lock"));
        QVERIFY(other.lock());
        IniFile ini(path);
        QString message;
        try {
            ini.writeString(QStringLiteral("COM"), QStringLiteral("Port"), QStringLiteral("COM6"));
        } catch (const PanelError& e) {
            message = QString::fromUtf8(e.what());
        }
        // The message must name the file and speak of the lock. An empty one, from a write that
        // didn't throw, fails too.
        QVERIFY2(message.contains(path) && message.contains(QStringLiteral("lock")), qPrintable(message));
        QCOMPARE(Read(path), QByteArray("[COM]\r\nPort=COM5\r\n"));
        // The window goes on with the choice for this run.
        QCOMPARE(ini.readString(QStringLiteral("COM"), QStringLiteral("Port"), QString()),
                 QStringLiteral("COM6"));
        // ... and the next write that gets the lock saves it with its own.
        other.unlock();
        // This write sets only Type, yet the port that could not be saved before goes to the file
        // with it. The object therefore has to remember which changes are still unsaved.
        ini.writeString(QStringLiteral("VNA type"), QStringLiteral("Type"), QStringLiteral("H 4"));
        const IniFile saved(path);
        QCOMPARE(saved.readString(QStringLiteral("COM"), QStringLiteral("Port"), QString()),
                 QStringLiteral("COM6"));
        QCOMPARE(saved.readString(QStringLiteral("VNA type"), QStringLiteral("Type"), QString()),
                 QStringLiteral("H 4"));
    }

    // Keys of one write reach the file together, in one rewrite.
    void severalKeysInOneWrite() {
        // X is there and gets its new value in place; Y is new and follows it.
        const QString path = Write("[Window]\r\nX=1\r\n");
        IniFile ini(path);
        ini.writeStrings(QStringLiteral("Window"), {{QStringLiteral("X"), QStringLiteral("10")},
                                                    {QStringLiteral("Y"), QStringLiteral("20")}});
        QCOMPARE(Read(path), QByteArray("[Window]\r\nX=10\r\nY=20\r\n"));
        // The first pair is fine and the second has a line break. All pairs must be checked before
        // any is taken over, or X would become 3 in memory while the call reports a failure.
        QVERIFY_THROWS_EXCEPTION(PanelError,
                                 ini.writeStrings(QStringLiteral("Window"),
                                                  {{QStringLiteral("X"), QStringLiteral("3")},
                                                   {QStringLiteral("Y"), QStringLiteral("4\r\n[COM]")}}));
        QCOMPARE(Read(path), QByteArray("[Window]\r\nX=10\r\nY=20\r\n"));
        QCOMPARE(ini.readString(QStringLiteral("Window"), QStringLiteral("X"), QString()),
                 QStringLiteral("10"));
    }
};

// Written out instead of using QTEST_MAIN, because the program has two roles and must choose one
// before any test runs.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Without this branch a child would run all the tests, and with them start four more children,
    // and so on.
    if (qEnvironmentVariableIsSet(writerFileVariable))
        return runWriter();
    TestIniFile test;
    // The result is the number of failed tests, so 0 as the exit code means that all passed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_inifile.moc"
