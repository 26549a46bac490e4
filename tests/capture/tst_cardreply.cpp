// SPDX-License-Identifier: GPL-3.0-or-later
// The SD card replies, split at every byte, and what the firmware names its files.
#include "capture/cardfile.h"
#include "capture/cardreply.h"

#include <QTest>
#include <QtEndian>

using Command = CardReply::Command;
using Problem = CardReply::Problem;
using Result = CardReply::Result;

namespace {
// Four bytes, lowest first on any host: length(3) is 03 00 00 00. This is the form in which a read
// reply announces the size of its file.
QByteArray length(quint32 n) {
    QByteArray out(4, '\0');
    qToLittleEndian(n, out.data());
    return out;
}

// File contents that hold the prompt, CR LF and "err:", which only the length tells from the end.
const QByteArray trickyFile =
    QByteArray("BM\x00\x01", 4) + "ch> \r\nerr: no file\r\nch> " + QByteArray(3, '\0');
} // namespace

// Checks CardReply on complete, cut and stalled replies, and the rules CardFiles applies to names.
// A reply is the echoed command line, then the answer, then the prompt. For a read the answer is a
// four-byte length and that many bytes, or else a line of text; lists and deletions answer in
// lines. The tests call start() and then append(), with stalled() standing for silence, and no
// port is involved.
class TestCardReply : public QObject {
    Q_OBJECT
private slots:
    void repliesAtEverySplit_data();
    void repliesAtEverySplit();
    void stalledReplies_data();
    void stalledReplies();
    void discardedDataStillFindsTheEnd();
    void namesTellWhenTheyWereSaved_data();
    void namesTellWhenTheyWereSaved();
    void namesTheShellCannotCarry();
};

void TestCardReply::repliesAtEverySplit_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QByteArray>("data");     // of a read
    QTest::addColumn<QStringList>("listing"); // "name size" of a list, or the deleted names
    const int none = int(Problem::None);
    // A QByteArray rather than a plain literal, so that + below joins bytes instead of working on
    // pointers.
    const QByteArray h4 = "sd_read VNA_250102_101112.bmp";
    // The 31 bytes of the file include two prompts and an error line. A reader that looked for the
    // prompt would stop four bytes into the file; counting off the length finds the real end.
    QTest::newRow("read, the file holds the prompt")
        << int(Command::Read) << QByteArray("VNA_250102_101112.bmp")
        << h4 + "\r\n" + length(quint32(trickyFile.size())) + trickyFile + "ch> " << none << trickyFile
        << QStringList();
    // The prompt ahead of the echo is left over from before the command and must not be taken for
    // the end of the answer.
    QTest::newRow("read, a stale prompt before the echo")
        << int(Command::Read) << QByteArray("a.s1p") << "ch> sd_read a.s1p\r\n" + length(3) + "abcch> "
        << none << QByteArray("abc") << QStringList();
    // A length of 0 is a valid answer: the prompt follows at once and the read succeeds with no
    // data.
    QTest::newRow("read, an empty file")
        << int(Command::Read) << QByteArray("e.csv") << "sd_read e.csv\r\n" + length(0) + "ch> " << none
        << QByteArray() << QStringList();
    // The text stands where the length would be. Read as a length, "err:" would announce 980578917
    // bytes, so the reply has to be recognised as text first.
    QTest::newRow("read, missing file on NanoVNA-D")
        << int(Command::Read) << QByteArray("x.bmp") << QByteArray("sd_read x.bmp\r\nerr: no file\r\nch> ")
        << int(Problem::NoFile) << QByteArray() << QStringList();
    // The same error with a number in parentheses before the words; it has to give the same
    // problem as the form without one.
    QTest::newRow("read, missing file on tinySA") << int(Command::Read) << QByteArray("x.bmp")
                                                  << QByteArray("sd_read x.bmp\r\nerr: (4) no file\r\nch> ")
                                                  << int(Problem::NoFile) << QByteArray() << QStringList();
    QTest::newRow("read, no card") << int(Command::Read) << QByteArray("x.bmp")
                                   << QByteArray("sd_read x.bmp\r\nerr: no card\r\nch> ")
                                   << int(Problem::NoCard) << QByteArray() << QStringList();
    // The command word with a question mark means that the shell does not know the command, which
    // is a different case from a missing card or file.
    QTest::newRow("read on a basic tinySA")
        << int(Command::Read) << QByteArray("x.bmp") << QByteArray("sd_read x.bmp\r\nsd_read?\r\nch> ")
        << int(Problem::NotSupported) << QByteArray() << QStringList();
    QTest::newRow("read, usage") << int(Command::Read) << QByteArray("x")
                                 << QByteArray("sd_read x\r\nusage: usage: sd_read {filename}\r\nch> ")
                                 << int(Problem::Refused) << QByteArray() << QStringList();
    // After "ab" the prompt is due. The next c still fits it, but the second c is not an h, so the
    // reply fails before its last bytes have come.
    QTest::newRow("read, too long: no prompt after the length")
        << int(Command::Read) << QByteArray("a") << "sd_read a\r\n" + length(2) + "abcch> "
        << int(Problem::OverLong) << QByteArray("ab") << QStringList();
    QTest::newRow("read, a text no firmware prints")
        << int(Command::Read) << QByteArray("a") << QByteArray("sd_read a\r\nCommand timeout\r\nch> ")
        << int(Problem::Garbled) << QByteArray() << QStringList();
    QTest::newRow("list of a NanoVNA-H 4")
        << int(Command::List) << QByteArray()
        << QByteArray("sd_list\r\nVNA_250102_101112.bmp 307322\r\nVNA_250102_101544.s1p 4711\r\nch> ") << none
        << QByteArray() << QStringList{"VNA_250102_101112.bmp 307322", "VNA_250102_101544.s1p 4711"};
    // The size is what follows the last blank, so a blank within the name stays part of the name.
    QTest::newRow("list, a long name with a blank")
        << int(Command::List) << QByteArray("*.csv") << QByteArray("sd_list *.csv\r\nmy trace.csv 12\r\nch> ")
        << none << QByteArray() << QStringList{"my trace.csv 12"};
    QTest::newRow("list of an empty card")
        << int(Command::List) << QByteArray() << QByteArray("sd_list\r\nch> ") << none << QByteArray()
        << QStringList();
    QTest::newRow("list, no card on tinySA")
        << int(Command::List) << QByteArray() << QByteArray("sd_list\r\nerr: (3) no card\r\nch> ")
        << int(Problem::NoCard) << QByteArray() << QStringList();
    // An error with neither "no card" nor "no file" in it counts as a plain refusal.
    QTest::newRow("list, another FatFs error")
        << int(Command::List) << QByteArray() << QByteArray("sd_list\r\nerr: (1)\r\nch> ")
        << int(Problem::Refused) << QByteArray() << QStringList();
    QTest::newRow("list, a line without a size")
        << int(Command::List) << QByteArray() << QByteArray("sd_list\r\nVNA.bmp\r\nch> ")
        << int(Problem::Garbled) << QByteArray() << QStringList();
    // The line ends in OK or err, and that word decides: a.bmp is listed as deleted here, and the
    // next row is refused.
    QTest::newRow("delete on NanoVNA-D") << int(Command::Delete) << QByteArray("a.bmp")
                                         << QByteArray("sd_delete a.bmp\r\ndelete: a.bmp OK\r\nch> ") << none
                                         << QByteArray() << QStringList{"a.bmp"};
    QTest::newRow("delete fails on NanoVNA-D") << int(Command::Delete) << QByteArray("a.bmp")
                                               << QByteArray("sd_delete a.bmp\r\ndelete: a.bmp err\r\nch> ")
                                               << int(Problem::Refused) << QByteArray() << QStringList();
    // No line at all before the prompt means that nothing was deleted, which is reported as a
    // missing file.
    QTest::newRow("delete, nothing matched on tinySA")
        << int(Command::Delete) << QByteArray("a.bmp") << QByteArray("sd_delete a.bmp\r\nch> ")
        << int(Problem::NoFile) << QByteArray() << QStringList();
}

void TestCardReply::repliesAtEverySplit() {
    QFETCH(int, command);
    QFETCH(QByteArray, argument);
    QFETCH(QByteArray, stream);
    QFETCH(int, problem);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, listing);
    CardReply reply;
    // Both ends are included, so the first or the second append() may get no bytes. One CardReply
    // serves all splits, so start() must also clear what the previous round left behind.
    for (qsizetype at = 0; at <= stream.size(); ++at) {
        reply.start(Command(command), argument);
        // The request is the command word, a blank and the argument if there is one, and a bare
        // carriage return without a line feed.
        QCOMPARE(reply.request(), QByteArray(cardCommandWord(Command(command))) +
                                      (argument.isEmpty() ? QByteArray() : ' ' + argument) + '\r');
        const Result first = reply.append(QByteArrayView(stream).first(at));
        // Short of its last byte a reply must keep waiting. The over-long one is exempt because it
        // can fail as soon as a byte does not fit the prompt.
        if (at < stream.size() && problem != int(Problem::OverLong))
            QCOMPARE(first, Result::Waiting);
        // With at == size() the first call has already ended the reply, and this empty append()
        // must repeat the result.
        const Result result = reply.append(QByteArrayView(stream).sliced(at));
        QCOMPARE(result, problem == int(Problem::None) ? Result::Done : Result::Failed);
        QCOMPARE(int(reply.problem()), problem);
        // Bytes after the end change nothing.
        QCOMPARE(reply.append("ch> more"), result);
        // Data and announced length are compared for successful reads; for other rows the data
        // column is not looked at.
        if (command == int(Command::Read) && problem == int(Problem::None)) {
            QCOMPARE(reply.data(), data);
            QCOMPARE(reply.expected(), qint64(data.size()));
        }
        // Listed files and deleted names go into one list, since a command yields one kind or the
        // other, and a read neither.
        QStringList got;
        for (const CardFile& f : reply.files())
            got << QStringLiteral("%1 %2").arg(f.name).arg(f.size);
        got << reply.deleted();
        if (problem == int(Problem::None))
            QCOMPARE(got, listing);
        // The instrument's own words are either missing, as when a deletion just brings the
        // prompt, or they are the error line itself.
        if (problem == int(Problem::NoFile) || problem == int(Problem::NoCard))
            QVERIFY(reply.instrumentText().isEmpty() ||
                    reply.instrumentText().startsWith(QLatin1String("err:")));
    }
}

void TestCardReply::stalledReplies_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("problem");
    QTest::addColumn<qint64>("received");
    // Silence with no bytes at all is NoAnswer; in the next row bytes came without the echo, which
    // makes the reply Garbled.
    QTest::newRow("nothing came") << QByteArray() << int(Result::Failed) << int(Problem::NoAnswer)
                                  << qint64(0);
    QTest::newRow("something, but no echo")
        << QByteArray("\x01\x02garbage") << int(Result::Failed) << int(Problem::Garbled) << qint64(0);
    // Two of the four length bytes. The size is not known yet, so no file bytes are counted.
    QTest::newRow("half the length") << "sd_read f\r\n" + length(10).left(2) << int(Result::Failed)
                                     << int(Problem::Short) << qint64(0);
    QTest::newRow("part of the file")
        << "sd_read f\r\n" + length(10) + "abcd" << int(Result::Failed) << int(Problem::Short) << qint64(4);
    // All four announced bytes are there and half the prompt. The file is complete by its length,
    // so silence ends the read as Done, and "ch" is not counted as received.
    QTest::newRow("the file whole, the prompt missing")
        << "sd_read f\r\n" + length(4) + "abcdch" << int(Result::Done) << int(Problem::None) << qint64(4);
}

void TestCardReply::stalledReplies() {
    QFETCH(QByteArray, stream);
    QFETCH(int, result);
    QFETCH(int, problem);
    QFETCH(qint64, received);
    CardReply reply;
    reply.start(Command::Read, "f");
    // Silence is judged on a reply that is still open, so the bytes alone must not have decided
    // it.
    QCOMPARE(reply.append(stream), Result::Waiting);
    QCOMPARE(int(reply.stalled()), result);
    QCOMPARE(int(reply.problem()), problem);
    QCOMPARE(reply.received(), received);
}

void TestCardReply::discardedDataStillFindsTheEnd() {
    CardReply reply;
    reply.start(Command::Read, "f");
    // Echo, length and 5 of the 31 file bytes arrive before the data is dropped.
    reply.append("sd_read f\r\n" + length(quint32(trickyFile.size())) + trickyFile.left(5));
    reply.discardData();
    // The other 26 bytes still have to be counted off, because they contain prompts too.
    // received() reaches 31 although nothing is kept.
    QCOMPARE(reply.append(trickyFile.mid(5) + "ch> "), Result::Done);
    QVERIFY(reply.data().isEmpty());
    QCOMPARE(reply.received(), qint64(trickyFile.size()));
}

void TestCardReply::namesTellWhenTheyWereSaved_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDateTime>("saved");
    // Both ways of writing a time into a name must lead to this same moment.
    const QDateTime example(QDate(2025, 1, 2), QTime(10, 11, 12));
    QTest::newRow("NanoVNA-H 4") << "VNA_250102_101112.bmp" << example;
    QTest::newRow("tinySA Ultra") << "SA_250102_101112.bmp" << example;
    QTest::newRow("a TIFF") << "VNA_250102_101112.tif" << example;
    // The high half 5A22 is the date: 45 years after 1980, month 1, day 2. The low half 5166 is
    // the time: hour 10, minute 11 and 6 two-second steps, which gives 12 seconds.
    QTest::newRow("2.8-inch: the FAT word in hex") << "5A225166.BMP" << example;
    QTest::newRow("a trace of the 2.8-inch") << "5a225166.s1p" << example;
    QTest::newRow("a typed name") << "antenna.bmp" << QDateTime();
    // Month 13 has the right shape but is no date, so the result is an invalid QDateTime, the same
    // as for a name without a time. The FAT word 5A00 below fails likewise, on month 0.
    QTest::newRow("no such month") << "VNA_251302_101112.bmp" << QDateTime();
    QTest::newRow("FAT word with month 0") << "5A005166.BMP" << QDateTime();
}

void TestCardReply::namesTellWhenTheyWereSaved() {
    QFETCH(QString, name);
    QFETCH(QDateTime, saved);
    QCOMPARE(CardFiles::savedAt(name), saved);
}

void TestCardReply::namesTheShellCannotCarry() {
    // The length of the command counts, because command, blank and name share one line of the
    // shell.
    const qsizetype read = qstrlen("sd_read");
    QVERIFY(CardFiles::nameProblem(QStringLiteral("VNA_250102_101112.bmp"), read).isEmpty());
    // 7 + 1 + 55 makes 63 characters, the most that passes here. One letter more, in the list
    // below, is refused.
    QVERIFY(CardFiles::nameProblem(QString(55, u'a'), read).isEmpty());
    // Besides the long name: a blank would split the argument, * and ? are wildcards, an empty
    // name names no file, and the last one is not ASCII.
    for (const QString& bad : {QString(56, u'a'), QStringLiteral("my trace.csv"), QStringLiteral("*.bmp"),
                               QStringLiteral("VNA_?.bmp"), QString(), QStringLiteral("caf\u00e9.bmp")})
        QVERIFY2(!CardFiles::nameProblem(bad, read).isEmpty(), qPrintable(bad));
    // tinySA's shorter line
    QVERIFY(!CardFiles::nameProblem(QString(40, u'a'), read, CardFiles::tinySaLineLimit).isEmpty());
    // 7 + 1 + 39 makes 47 characters, the most for the shorter line; the 40 letters tried above
    // are one too many.
    QVERIFY(CardFiles::nameProblem(QString(39, u'a'), read, CardFiles::tinySaLineLimit).isEmpty());
    // Only NanoVNA-D/-X take the longer line; tinySA firmware elsewhere (tinyPFA) and an
    // instrument not known yet get the shorter one, so no name is cut by the shell.
    using F = InstrumentFamily;
    QCOMPARE(CardFiles::lineLimit(F::NanoVnaDH), CardFiles::nanoVnaLineLimit);
    for (F family : {F::TinySa, F::TinyPfa, F::Unknown})
        QCOMPARE(CardFiles::lineLimit(family), CardFiles::tinySaLineLimit);
}

// No application object is created: the replies are handed over directly, so no event loop is
// needed.
QTEST_APPLESS_MAIN(TestCardReply)
#include "tst_cardreply.moc"
