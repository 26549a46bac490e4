// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/shellreplyreader.h"

#include <QTest>

using Result = ShellReplyReader::Result;

// Drives ShellReplyReader with byte streams cut at each possible position and checks that the
// outcome and text never depend on the cut. Each row pairs a command with a whole stream; an empty
// command stands for a probe. One reader serves many exchanges, so reset(command) has to clear the
// earlier reply before append() takes new bytes. The remaining tests cover text that never ends
// and bytes that arrive after, or outside, the expected answer.
class TestShellReplyReader : public QObject {
    Q_OBJECT
private slots:
    void repliesAtEverySplit_data();
    void repliesAtEverySplit();
    void endlessTextFails();
    void bytesAfterTheReplyAreIgnored();
};

void TestShellReplyReader::repliesAtEverySplit_data() {
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<Result>("result");
    QTest::addColumn<QString>("text");
    QTest::newRow("info of a NanoVNA-H 4")
        << QByteArray("info")
        << QByteArray("info\r\nBoard: NanoVNA-H 4\r\n2019-2024 Copyright NanoVNA.com\r\n"
                      "Version: v1.2.46 [p:401, IF:12k, ADC:192k, Lcd:480x320]\r\nch> ")
        << Result::Reply
        << "Board: NanoVNA-H 4\n2019-2024 Copyright NanoVNA.com\n"
           "Version: v1.2.46 [p:401, IF:12k, ADC:192k, Lcd:480x320]";
    // The leading "ch> " must not end the reply: text starts only after the echoed command line.
    QTest::newRow("stale prompt before the echo")
        << QByteArray("version") << QByteArray("ch> version\r\nv1.2.46\r\nch> ") << Result::Reply
        << "v1.2.46";
    QTest::newRow("tinySA version with HW line")
        << QByteArray("version")
        << QByteArray("version\r\ntinySA4_v1.4-240-gf5d5bed\r\nHW Version:V0.5.4\r\nch> ") << Result::Reply
        << "tinySA4_v1.4-240-gf5d5bed\nHW Version:V0.5.4";
    // Only the command's own name followed by ? means unknown: "info?" after "info" does, while
    // "Board?" in the next row is ordinary text.
    QTest::newRow("unknown command") << QByteArray("info") << QByteArray("info\r\ninfo?\r\nch> ")
                                     << Result::UnknownCommand << "info?";
    QTest::newRow("a line that ends in ? is still a reply")
        << QByteArray("info") << QByteArray("info\r\nBoard?\r\nch> ") << Result::Reply << "Board?";
    QTest::newRow("probe answered by the shell")
        << QByteArray() << QByteArray("\r\nch> ") << Result::Reply << "";
    QTest::newRow("probe answered after a half-typed line")
        << QByteArray() << QByteArray("\r\n?\r\nch> ") << Result::Reply << "?";
    QTest::newRow("probe answered by a V2") << QByteArray() << QByteArray("2") << Result::V2Answer << "";
}

void TestShellReplyReader::repliesAtEverySplit() {
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, stream);
    QFETCH(Result, result);
    QFETCH(QString, text);
    ShellReplyReader reader;
    // Both ends count. At 0 the first chunk is empty and must leave the reader waiting; at
    // stream.size() the second is empty and must repeat the result already reached.
    for (qsizetype at = 0; at <= stream.size(); ++at) {
        reader.reset(command);
        QCOMPARE(reader.request(), command + '\r');
        const Result first = reader.append(QByteArrayView(stream).first(at));
        if (at < stream.size())
            QCOMPARE(first, Result::Waiting);
        QCOMPARE(reader.append(QByteArrayView(stream).sliced(at)), result);
        QCOMPARE(reader.text(), text);
    }
    reader.reset(command);
    for (char byte : stream)
        reader.append(QByteArrayView(&byte, 1));
    QCOMPARE(reader.result(), result);
    QCOMPARE(reader.text(), text);
}

void TestShellReplyReader::endlessTextFails() {
    ShellReplyReader reader;
    reader.reset("info");
    // No line end and no echo ever come. The loop offers at most 1000 x 100 = 100000 bytes, so the
    // reader must give up before that, and the test ends even if it does not.
    const QByteArray line(100, 'x');
    Result r = Result::Waiting;
    for (int i = 0; i < 1000 && r == Result::Waiting; ++i)
        r = reader.append(line);
    QCOMPARE(r, Result::Failed);
    // The echo found, the prompt never coming, fails the same way.
    reader.reset("info");
    reader.append("info\r\n");
    for (int i = 0; i < 1000 && reader.result() == Result::Waiting; ++i)
        reader.append(line);
    QCOMPARE(reader.result(), Result::Failed);
}

void TestShellReplyReader::bytesAfterTheReplyAreIgnored() {
    ShellReplyReader reader;
    reader.reset("version");
    QCOMPARE(reader.append("version\r\nv1.2.46\r\nch> "), Result::Reply);
    QCOMPARE(reader.append("more\r\nch> "), Result::Reply);
    QCOMPARE(reader.text(), QStringLiteral("v1.2.46"));
    // A V2 answer only counts as the first byte of a probe.
    reader.reset({});
    QCOMPARE(reader.append("\r\n2"), Result::Waiting);
    reader.reset("info");
    // With a command pending, "2" may be the start of ordinary text, so it must not count as a V2
    // answer.
    QCOMPARE(reader.append("2"), Result::Waiting);
}

QTEST_MAIN(TestShellReplyReader)
#include "tst_shellreplyreader.moc"
