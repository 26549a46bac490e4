#include "capture/capture_stream.h"
#include "decode/encode.h"
#include "decode/models.h"

#include <QtTest>

namespace {

QByteArray Frame(DeviceModel model, quint32 seed = 1) {
    const ModelInfo& m = ModelAt(model);
    return EncodeFrame(model, BuiltInTestScreen(m.width, m.height, seed));
}

QByteArray Reply(const QByteArray& frame) {
    return CaptureStream::Echo + frame + CaptureStream::Prompt;
}

QByteArrayList Chunked(const QByteArray& bytes, int size) {
    QByteArrayList out;
    for (qsizetype i = 0; i < bytes.size(); i += size)
        out << bytes.mid(i, size);
    return out;
}

qint32 DumpSizeOf(DeviceModel model) {
    return 2 * ModelAt(model).width * ModelAt(model).height;
}

} // namespace

class TestCaptureStream : public QObject {
    Q_OBJECT
private slots:
    void reply_data();
    void reply();
    void bytesAfterCompletionAreCountedButIgnored();
    void secondRequestMidReplyStartsOver();
    void plainSilenceKeepsWaiting();
    void dumpBytesNeedsTheCompletedSize();
    void byteCountText_data();
    void byteCountText();
    void progressPosition_data();
    void progressPosition();
};

void TestCaptureStream::reply_data() {
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("silenceAfter");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QByteArray>("frame"); // pixel bytes expected in DumpBytes, if completed
    QTest::addColumn<QString>("messagePart");

    const int done = int(CaptureResult::Completed);
    const int mismatch = int(CaptureResult::Mismatch);
    const int noCommand = int(CaptureResult::NoScreenDumpCommand);
    const QByteArray tiny = Frame(4);
    const QByteArray h4 = Frame(2);
    const QByteArray f22 = Frame(1);

    QTest::newRow("tinySA reply in one chunk")
        << QByteArrayList{Reply(tiny)} << 4 << false << done << tiny << "";
    QTest::newRow("NanoVNA-F v2.2 reply in 64-byte chunks")
        << Chunked(Reply(f22), 64) << 1 << false << done << f22 << "";
    QTest::newRow("NanoVNA-H 4 reply in 1-byte chunks")
        << Chunked(Reply(h4), 1) << 2 << false << done << h4 << "";
    QTest::newRow("prompt split c / h>")
        << QByteArrayList{CaptureStream::Echo + tiny + "c", "h> "} << 4 << false << done << tiny << "";
    QTest::newRow("prompt without trailing space")
        << QByteArrayList{CaptureStream::Echo + tiny + "ch>"} << 4 << false << done << tiny << "";
    QTest::newRow("stale prompt before the echo")
        << QByteArrayList{"ch> ", Reply(tiny)} << 4 << false << done << tiny << "";
    QTest::newRow("echo split after a stale prompt")
        << QByteArrayList{"ch> capt", "ure\r", "\n" + tiny + "ch> "} << 4 << false << done << tiny << "";
    QTest::newRow("tail of an interrupted reply before the echo")
        << QByteArrayList{h4.right(5000) + "ch> ", Reply(tiny)} << 4 << false << done << tiny << "";

    QByteArray prompts = tiny;
    for (int at : {0, 1000, 77777, int(prompts.size()) - 4})
        prompts.replace(at, 4, "ch> ");
    QTest::newRow("ch> inside the pixel bytes")
        << Chunked(Reply(prompts), 997) << 4 << false << done << prompts << "";

    QTest::newRow("shorter reply than the model's, line falls silent")
        << Chunked(Reply(tiny), 4096) << 0 << true << mismatch << QByteArray() << "153600 pixel bytes";
    QTest::newRow("shorter reply names the models that send that many")
        << QByteArrayList{Reply(tiny)} << 2 << true << mismatch << QByteArray() << "tinySA";
    QTest::newRow("longer reply than the model's")
        << Chunked(Reply(f22), 4096) << 4 << false << mismatch << QByteArray() << "the NanoVNA-F models";
    QTest::newRow("reply of a size no model sends")
        << QByteArrayList{Reply(tiny + QByteArray(500, '\0'))} << 4 << false << mismatch << QByteArray()
        << "154100 pixel bytes, a size no known model sends";
    QTest::newRow("capture? instead of the echo")
        << QByteArrayList{"capture?\r\nch> "} << 4 << false << noCommand << QByteArray() << "no screen dump";
    QTest::newRow("echo, then capture?") << QByteArrayList{"ch> capture\r", "\ncapture?\r\nch> "} << 0
                                         << false << noCommand << QByteArray() << "no screen dump";
}

void TestCaptureStream::reply() {
    QFETCH(QByteArrayList, chunks);
    QFETCH(int, model);
    QFETCH(bool, silenceAfter);
    QFETCH(int, expected);
    QFETCH(QByteArray, frame);
    QFETCH(QString, messagePart);

    const qint32 dumpSize = DumpSizeOf(model);
    CaptureStream stream;
    stream.Reset();
    qint64 total = 0;
    // The outcome comes once; bytes after it (the prompt's space, say) are only counted.
    CaptureResult last = CaptureResult::Waiting;
    for (const QByteArray& chunk : chunks) {
        const CaptureResult r = stream.Append(chunk, dumpSize);
        total += chunk.size();
        if (last == CaptureResult::Waiting)
            last = r;
        else
            QCOMPARE(r, CaptureResult::Ignored);
    }
    if (silenceAfter) {
        QCOMPARE(last, CaptureResult::Waiting);
        last = stream.CheckSilence(dumpSize);
    }
    QCOMPARE(int(last), expected);
    QCOMPARE(stream.BytesReceived(), total);
    QVERIFY(stream.Finished());

    TByteArr dump;
    QCOMPARE(stream.DumpBytes(dump, dumpSize), !frame.isEmpty());
    if (!frame.isEmpty()) {
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(dump.data()), qsizetype(dump.size())), frame);
        QVERIFY(stream.Message().isEmpty());
    } else {
        QVERIFY2(stream.Message().contains(messagePart), qPrintable(stream.Message()));
    }
}

void TestCaptureStream::bytesAfterCompletionAreCountedButIgnored() {
    const QByteArray tiny = Frame(4);
    CaptureStream stream;
    QCOMPARE(stream.Append(Reply(tiny), DumpSizeOf(4)), CaptureResult::Completed);
    const qsizetype completedSize = stream.ReceiveBuffer().size();

    // NanoVNA-F style: the trailing line feed earns another prompt.
    QCOMPARE(stream.Append("\r\nch> ", DumpSizeOf(4)), CaptureResult::Ignored);
    const QByteArray flood(1 << 20, 'x');
    for (int i = 0; i < 8; ++i)
        QCOMPARE(stream.Append(flood, DumpSizeOf(4)), CaptureResult::Ignored);

    QCOMPARE(qint64(stream.BytesReceived()), qint64(Reply(tiny).size()) + 6 + 8 * flood.size());
    QVERIFY(stream.ReceiveBuffer().size() <= completedSize + CaptureStream::TailKeep);
    QVERIFY(stream.ReceiveBuffer().startsWith(Reply(tiny) + "\r\nch> "));
    TByteArr dump;
    QVERIFY(stream.DumpBytes(dump, DumpSizeOf(4)));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(dump.data()), qsizetype(dump.size())), tiny);
}

void TestCaptureStream::secondRequestMidReplyStartsOver() {
    const QByteArray first = Reply(Frame(4, 7));
    const QByteArray second = Frame(4, 8);
    CaptureStream stream;
    QCOMPARE(stream.Append(first.left(60000), DumpSizeOf(4)), CaptureResult::Waiting);
    stream.Reset();
    QCOMPARE(stream.BytesReceived(), 0);
    QVERIFY(stream.ReceiveBuffer().isEmpty());

    // The rest of the old reply, its prompt included, arrives ahead of the new echo.
    const QByteArray rest = first.mid(60000) + Reply(second);
    CaptureResult last = CaptureResult::Waiting;
    for (const QByteArray& chunk : Chunked(rest, 1000))
        last = stream.Append(chunk, DumpSizeOf(4));
    QCOMPARE(last, CaptureResult::Completed);
    QCOMPARE(stream.BytesReceived(), qint32(rest.size()));
    TByteArr dump;
    QVERIFY(stream.DumpBytes(dump, DumpSizeOf(4)));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(dump.data()), qsizetype(dump.size())), second);
}

void TestCaptureStream::plainSilenceKeepsWaiting() {
    const QByteArray reply = Reply(Frame(4));
    CaptureStream stream;
    QCOMPARE(stream.CheckSilence(DumpSizeOf(4)), CaptureResult::Waiting);
    QCOMPARE(stream.Append(reply.left(9), DumpSizeOf(4)), CaptureResult::Waiting);
    QCOMPARE(stream.FrameStart(), 9);
    QCOMPARE(stream.Append(reply.mid(9, 50000), DumpSizeOf(4)), CaptureResult::Waiting);
    QCOMPARE(stream.CheckSilence(DumpSizeOf(4)), CaptureResult::Waiting);
    QVERIFY(!stream.Finished());
    QVERIFY(stream.Message().isEmpty());
    // The line comes back and the frame still completes.
    QCOMPARE(stream.Append(reply.mid(50009), DumpSizeOf(4)), CaptureResult::Completed);
}

void TestCaptureStream::dumpBytesNeedsTheCompletedSize() {
    CaptureStream stream;
    TByteArr dump(5, 0xAA);
    QVERIFY(!stream.DumpBytes(dump, DumpSizeOf(4)));
    QCOMPARE(stream.Append(Reply(Frame(4)), DumpSizeOf(4)), CaptureResult::Completed);
    // The model was changed after the capture: its size no longer fits the frame.
    QVERIFY(!stream.DumpBytes(dump, DumpSizeOf(2)));
    QCOMPARE(dump, TByteArr(5, 0xAA));
}

void TestCaptureStream::byteCountText_data() {
    QTest::addColumn<qint32>("received");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing yet") << 0 << "-13 bytes received";
    QTest::newRow("the nine echo bytes") << 9 << "-4 bytes received";
    QTest::newRow("complete NanoVNA-H 4 reply") << 307213 << "307200 bytes received";
    QTest::newRow("complete NanoVNA-F reply") << 768013 << "768000 bytes received";
    QTest::newRow("largest count") << std::numeric_limits<qint32>::max() << "2147483634 bytes received";
}

void TestCaptureStream::byteCountText() {
    QFETCH(qint32, received);
    QFETCH(QString, text);
    QCOMPARE(ByteCountText(received), text);
}

void TestCaptureStream::progressPosition_data() {
    QTest::addColumn<qint32>("received");
    QTest::addColumn<qint32>("pixelCount");
    QTest::addColumn<int>("position");
    QTest::newRow("0.5 rounds down to even") << 3840 << 384000 << 0;
    QTest::newRow("1.5 rounds up to even") << 11520 << 384000 << 2;
    QTest::newRow("2.5 rounds down to even") << 19200 << 384000 << 2;
    QTest::newRow("3.5 rounds up to even") << 26880 << 384000 << 4;
    QTest::newRow("just above a half rounds up") << 3841 << 384000 << 1;
    QTest::newRow("nine echo bytes") << 9 << 384000 << 0;
    QTest::newRow("complete NanoVNA-H 4 reply") << 307213 << 153600 << 100;
    QTest::newRow("unknown model") << 5000 << 0 << 0;
    QTest::newRow("bytes past the frame are clamped") << 400000 << 76800 << 100;
    QTest::newRow("100 x count does not overflow")
        << std::numeric_limits<qint32>::max() << std::numeric_limits<qint32>::max() / 2 << 100;
    QTest::newRow("large count, half way") << 768000000 << 768000000 << 50;
}

void TestCaptureStream::progressPosition() {
    QFETCH(qint32, received);
    QFETCH(qint32, pixelCount);
    QFETCH(int, position);
    QCOMPARE(ProgressPosition(received, pixelCount), position);
}

QTEST_MAIN(TestCaptureStream)
#include "tst_capturestream.moc"
