// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/capturestream.h"
#include "decode/encode.h"
#include "decode/models.h"
#include "support/testscreens.h"

#include <QRandomGenerator>
#include <QtTest>
#include <set>

// Feeds byte streams to CaptureStream and checks the outcome, the byte counts, the frame and the
// message. Helpers build a reply as echo, pixel bytes and prompt, cut it into chunks and append
// them. A test calls reset() with the expected frame size before the first append(), and stalled()
// where the line falls silent. The main table runs a row as listed and then again cut in two at
// many places, because the outcome must not depend on how the bytes were split. Further tests
// cover pauses, floods, repeated requests and the progress figure.
Q_DECLARE_METATYPE(CaptureResult)

namespace {

// The seed picks the picture, so two frames of one model can be told apart; the second-request
// test relies on that with seeds 7 and 8.
QByteArray frameOf(int model, quint32 seed = 1) {
    const ModelInfo& m = modelAt(model);
    return encodeFrame(m.frame, builtInTestScreen(m.width(), m.height(), seed));
}

qint64 frameBytesOf(int model) {
    return modelAt(model).frame.pixelBytes();
}

// Nine echo bytes, the frame and four prompt bytes: a tinySA reply of 153600 pixel bytes is 153613
// long.
QByteArray replyTo(const QByteArray& frame) {
    return CaptureStream::echo + frame + CaptureStream::prompt;
}

// The last chunk is shorter when the size does not divide the length, since mid() stops at the
// end. The size must be positive or the loop would not advance; empty input gives an empty list.
QByteArrayList chunked(const QByteArray& bytes, int size) {
    QByteArrayList out;
    for (qsizetype i = 0; i < bytes.size(); i += size)
        out << bytes.mid(i, size);
    return out;
}

// Overwrites in place, so the frame keeps its length as long as the bytes fit before its end. The
// frame is taken by value and the caller's copy stays as it was.
QByteArray withBytesAt(QByteArray frame, qsizetype at, const QByteArray& bytes) {
    frame.replace(at, bytes.size(), bytes);
    return frame;
}

// The first result other than Waiting, and whether the chunks after it were all answered with
// Ignored. With no such chunks laterIgnored stays true.
struct Fed {
    CaptureResult result = CaptureResult::Waiting;
    bool laterIgnored = true;
};

// The outcome comes once; chunks after it (the prompt's space, say) are only counted.
Fed feed(CaptureStream& stream, const QByteArrayList& chunks) {
    Fed fed;
    for (const QByteArray& chunk : chunks) {
        const CaptureResult r = stream.append(chunk);
        // Waiting doubles as "no outcome yet", so the result is overwritten until something else
        // comes. If nothing else does, it stays Waiting and the caller may go on to stalled().
        if (fed.result == CaptureResult::Waiting)
            fed.result = r;
        else
            fed.laterIgnored = fed.laterIgnored && r == CaptureResult::Ignored;
    }
    return fed;
}

// Every split near the start and the end, and around each place where the echo, the prompt
// or "capture?" could be cut in two.
std::set<qsizetype> splitPositions(const QByteArray& bytes) {
    // A set, because the ranges below overlap and a split needs testing once. Positions 0 and
    // size() belong to it: they make the first or the second piece empty.
    std::set<qsizetype> at;
    for (qsizetype p = 0; p <= bytes.size(); ++p)
        if (p <= 64 || p >= bytes.size() - 64)
            at.insert(p);
    // From two bytes before a mark to twelve after it, which spans the nine-byte echo and
    // "capture?" with its line end. A mark at position 0 would start at -2 and is clamped to 0.
    // The search resumes at i + 1, so marks inside the pixel bytes are found too.
    for (const char* mark : {"capture", "ch>"})
        for (qsizetype i = bytes.indexOf(mark); i >= 0; i = bytes.indexOf(mark, i + 1))
            for (qsizetype p = std::max<qsizetype>(0, i - 2); p <= std::min(bytes.size(), i + 12); ++p)
                at.insert(p);
    return at;
}

} // namespace

// Qt Test runs each private slot as a test and builds a new table through the slot of the same
// name ending in _data, if there is one. No stream is kept between tests.
class TestCaptureStream : public QObject {
    Q_OBJECT
private slots:
    void reply_data();
    void reply();
    void promptInPixelsThenPause_data();
    void promptInPixelsThenPause();
    void endlessStreamIsNotAScreen_data();
    void endlessStreamIsNotAScreen();
    void bytesAfterCompletionAreCountedButIgnored();
    void secondRequestMidReplyStartsOver();
    void plainSilenceKeepsWaiting();
    void frameOnlyOnceCompleted();
    void progressPosition_data();
    void progressPosition();

private:
    // Empty when the stream ended as the row expects; otherwise what went wrong.
    static QString outcomeProblem(const CaptureStream& stream, const Fed& fed, CaptureResult expected,
                                  const QByteArray& frame, const QString& messagePart, qint64 total);
};

QString TestCaptureStream::outcomeProblem(const CaptureStream& stream, const Fed& fed, CaptureResult expected,
                                          const QByteArray& frame, const QString& messagePart, qint64 total) {
    // The checks go from the outcome to the details, so the text returned names the first thing
    // that differs.
    if (fed.result != expected)
        return QStringLiteral("result %1, expected %2").arg(int(fed.result)).arg(int(expected));
    if (!fed.laterIgnored)
        return QStringLiteral("bytes after the outcome were not ignored");
    // The count covers whatever was fed: stale bytes ahead of the echo, the reply itself and the
    // ignored rest.
    if (stream.bytesReceived() != total)
        return QStringLiteral("%1 bytes counted of %2").arg(stream.bytesReceived()).arg(total);
    if (!stream.finished())
        return QStringLiteral("not finished");
    // A row that fails carries an empty frame, so this also checks that a failed capture hands out
    // no pixel bytes.
    if (stream.frame().toByteArray() != frame)
        return QStringLiteral("frame of %1 bytes differs").arg(stream.frame().size());
    // An empty expected frame marks a failure, which must explain itself with messagePart; a
    // completed capture must leave the message empty.
    if (frame.isEmpty() ? !stream.message().contains(messagePart) : !stream.message().isEmpty())
        return QStringLiteral("message: ") + stream.message();
    return {};
}

void TestCaptureStream::reply_data() {
    QTest::addColumn<QByteArrayList>("chunks");
    // The model whose frame size is passed to reset(), which need not be the one that sent the
    // bytes. The mismatch rows depend on that difference.
    QTest::addColumn<int>("model");
    // When set, stalled() is called after the last chunk if no outcome has come by then.
    QTest::addColumn<bool>("silenceAfter");
    QTest::addColumn<CaptureResult>("expected");
    QTest::addColumn<QByteArray>("frame"); // pixel bytes expected in frame(), if completed
    QTest::addColumn<QString>("messagePart");

    const auto done = CaptureResult::Completed;
    const auto mismatch = CaptureResult::Mismatch;
    const auto noCommand = CaptureResult::NoScreenDumpCommand;
    const QByteArray& echo = CaptureStream::echo;
    const QByteArray tiny = frameOf(4);
    const QByteArray h4 = frameOf(2);
    const QByteArray f22 = frameOf(1);

    QTest::newRow("tinySA reply in one chunk")
        << QByteArrayList{replyTo(tiny)} << 4 << false << done << tiny << "";
    QTest::newRow("NanoVNA-F v2.2 reply in 64-byte chunks")
        << chunked(replyTo(f22), 64) << 1 << false << done << f22 << "";
    QTest::newRow("NanoVNA-H 4 reply in 1-byte chunks")
        << chunked(replyTo(h4), 1) << 2 << false << done << h4 << "";
    // The first chunk ends in "c", which could as well be a pixel byte past the frame, so the
    // outcome has to wait for the second.
    QTest::newRow("prompt split c / h>")
        << QByteArrayList{echo + tiny + "c", "h> "} << 4 << false << done << tiny << "";
    QTest::newRow("prompt without trailing space")
        << QByteArrayList{echo + tiny + "ch>"} << 4 << false << done << tiny << "";
    QTest::newRow("stale prompt before the echo")
        << QByteArrayList{"ch> ", replyTo(tiny)} << 4 << false << done << tiny << "";
    QTest::newRow("echo split after a stale prompt")
        << QByteArrayList{"ch> capt", "ure\r", "\n" + tiny + "ch> "} << 4 << false << done << tiny << "";
    // The last 5000 bytes of another model's frame and its prompt come first. They must be dropped
    // without being counted as pixel bytes of the new reply.
    QTest::newRow("tail of an interrupted reply before the echo")
        << QByteArrayList{h4.right(5000) + "ch> ", replyTo(tiny)} << 4 << false << done << tiny << "";

    QByteArray prompts = tiny;
    // Overwriting keeps the length, so prompts.size() - 4 is the start of the last four pixel
    // bytes. There the false prompt stands directly before the real one, and taking the first
    // would lose four bytes.
    for (qsizetype at : {qsizetype(0), qsizetype(1000), qsizetype(77777), prompts.size() - 4})
        prompts = withBytesAt(prompts, at, "ch> ");
    QTest::newRow("ch> inside the pixel bytes")
        << chunked(replyTo(prompts), 997) << 4 << false << done << prompts << "";

    // Decided by position: "capture?" is a refusal only when the prompt follows it.
    const QByteArray spellsRefusal = withBytesAt(tiny, 0, "capture?");
    // The stream reads as the echo, then "capture?" and more pixels, while a refusal would go on
    // with a line end and the prompt.
    QTest::newRow("pixel bytes right after the echo spell capture?")
        << QByteArrayList{replyTo(spellsRefusal)} << 4 << false << done << spellsRefusal << "";
    // This goes three bytes further, through CR LF and the first letter of the prompt. A decision
    // made before the whole prompt has been compared would take it for a refusal.
    const QByteArray spellsRefusalLine = withBytesAt(tiny, 0, "capture?\r\nc");
    QTest::newRow("pixel bytes spell capture? and a line end")
        << QByteArrayList{replyTo(spellsRefusalLine)} << 4 << false << done << spellsRefusalLine << "";
    // The literal is split because a hex escape takes in as many hex digits as follow:
    // "\x34capture?" would swallow the c and the a.
    QTest::newRow("capture? in the tail of an earlier reply") << QByteArrayList{QByteArray("\x12\x34"
                                                                                           "capture?"
                                                                                           "\x56\x78") +
                                                                                replyTo(tiny)}
                                                              << 4 << false << done << tiny << "";

    // The prompt after 153600 bytes could still be pixels of the larger frame, so append() keeps
    // waiting and the silence decides.
    QTest::newRow("shorter reply than the model's, line falls silent")
        << chunked(replyTo(tiny), 4096) << 0 << true << mismatch << QByteArray() << "153600 pixel bytes";
    QTest::newRow("shorter reply names the models that send that many")
        << QByteArrayList{replyTo(tiny)} << 2 << true << mismatch << QByteArray() << "tinySA";
    // No silence is needed here: the bytes run past the 153600 expected, so append() itself has to
    // report the mismatch.
    QTest::newRow("longer reply than the model's")
        << chunked(replyTo(f22), 4096) << 4 << false << mismatch << QByteArray()
        << "the NanoVNA-F models or JNCRadio VNA 3G would";
    // 153600 + 500 = 154100 pixel bytes. The message must give the count measured, without the
    // echo and the prompt.
    QTest::newRow("reply of a size no model sends")
        << QByteArrayList{replyTo(tiny + QByteArray(500, '\0'))} << 4 << false << mismatch << QByteArray()
        << "154100 pixel bytes, a size no known model sends";
    // More than the largest screen (SV4401A, 1,228,800 bytes).
    QTest::newRow("echo, then two mebibytes and no prompt")
        << QByteArrayList{echo + QByteArray(2 << 20, 'U')} << 4 << false << CaptureResult::NotAScreen
        << QByteArray() << "not a screen";
    // This stream is 14 bytes long, so splitPositions() covers each of its 15 split points.
    QTest::newRow("capture? instead of the echo")
        << QByteArrayList{"capture?\r\nch> "} << 4 << false << noCommand << QByteArray() << "no screen dump";
    QTest::newRow("capture? after a stale prompt") << QByteArrayList{"ch> capture?\r\nch> "} << 2 << false
                                                   << noCommand << QByteArray() << "no screen dump";
    QTest::newRow("echo, then capture?") << QByteArrayList{"ch> capture\r", "\ncapture?\r\nch> "} << 0
                                         << false << noCommand << QByteArray() << "no screen dump";
}

void TestCaptureStream::reply() {
    QFETCH(QByteArrayList, chunks);
    QFETCH(int, model);
    QFETCH(bool, silenceAfter);
    QFETCH(CaptureResult, expected);
    QFETCH(QByteArray, frame);
    QFETCH(QString, messagePart);

    // A new stream for each run, so nothing carries over from one split to the next. The expected
    // total is the length of the joined pieces, whatever the chunking.
    const auto run = [&](const QByteArrayList& pieces) {
        CaptureStream stream;
        stream.reset(frameBytesOf(model));
        Fed fed = feed(stream, pieces);
        if (silenceAfter && fed.result == CaptureResult::Waiting)
            fed.result = stream.stalled();
        return outcomeProblem(stream, fed, expected, frame, messagePart, pieces.join().size());
    };

    QString problem = run(chunks);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QByteArray whole = chunks.join();
    // The same bytes again in two pieces. A row must give the same outcome, frame and message for
    // each split as it did with its own chunks.
    for (qsizetype at : splitPositions(whole)) {
        problem = run({whole.left(at), whole.mid(at)});
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("split at %1: %2").arg(at).arg(problem)));
    }
}

// Offsets into the 153600-byte tinySA frame: its start, its middle and, at 153596, the last place
// where four bytes fit.
void TestCaptureStream::promptInPixelsThenPause_data() {
    QTest::addColumn<qsizetype>("at");
    QTest::newRow("first pixel bytes") << qsizetype(0);
    QTest::newRow("middle of the frame") << qsizetype(76800);
    QTest::newRow("last four pixel bytes") << qsizetype(frameBytesOf(4) - 4);
}

// Pixel bytes that spell the prompt, then a pause: the frame is still coming.
void TestCaptureStream::promptInPixelsThenPause() {
    QFETCH(qsizetype, at);
    const QByteArray frame = withBytesAt(frameOf(4), at, CaptureStream::prompt);
    const QByteArray bytes = replyTo(frame);
    // Pauses after one, two, three and four bytes of the false prompt. With at = 0 the cuts fall
    // at 10 to 13, just behind the nine echo bytes. With the last offset and pause = 4 the frame
    // is whole and ends in "ch> ", yet the real prompt is still to come.
    for (qsizetype pause = at + 1; pause <= at + 4; ++pause) {
        const qsizetype cut = CaptureStream::echo.size() + pause;
        CaptureStream stream;
        stream.reset(frameBytesOf(4));
        QCOMPARE(stream.append(bytes.left(cut)), CaptureResult::Waiting);
        // In reply() a prompt after 153600 pixel bytes turns silence into a mismatch. Here 0,
        // 76800 or 153596 bytes precede it, and stalled() must keep waiting.
        QCOMPARE(stream.stalled(), CaptureResult::Waiting);
        QVERIFY(!stream.finished());
        QVERIFY(stream.message().isEmpty());
        // The pause must have left the collected bytes untouched, so that the rest completes the
        // same frame.
        QCOMPARE(stream.append(bytes.mid(cut)), CaptureResult::Completed);
        QCOMPARE(stream.frame().toByteArray(), frame);
    }
}

void TestCaptureStream::endlessStreamIsNotAScreen_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<int>("chunkSize");
    // 65536 random bytes, filled as 16384 words. The fixed seed gives the same noise on each run,
    // so a failure can be repeated.
    QByteArray noise(1 << 16, Qt::Uninitialized);
    QRandomGenerator random(5);
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    constexpr int mib = 1 << 20;
    QTest::newRow("noise, NanoVNA-F v3.1, 1 MiB chunks") << 0 << noise << mib;
    QTest::newRow("noise, tinySA, 1 MiB chunks") << 4 << noise << mib;
    QTest::newRow("prompts and no echo, NanoVNA-H 4, 1 MiB chunks") << 2 << QByteArray("ch> ") << mib;
    QTest::newRow("noise, NanoVNA-F v2.2, 4 KiB chunks") << 1 << noise << 4096;
}

// A wrong device that never stops talking: the capture gives up once more has arrived than any
// reply can hold, and the rest costs nothing but counting.
void TestCaptureStream::endlessStreamIsNotAScreen() {
    QFETCH(int, model);
    QFETCH(QByteArray, pattern);
    QFETCH(int, chunkSize);
    QByteArray chunk;
    // Repeats the pattern until the chunk is long enough, then cuts it to size: 16 copies of the
    // noise for 1 MiB, the first 4096 bytes of one copy for the small chunks.
    while (chunk.size() < chunkSize)
        chunk += pattern;
    chunk.truncate(chunkSize);
    // A precondition of the test: an echo in the pattern would start a reply and lead to another
    // outcome.
    QVERIFY(!chunk.contains(CaptureStream::echo));

    const qint64 frameBytes = frameBytesOf(model);
    const qint64 total = qint64(64) << 20;
    CaptureStream stream;
    stream.reset(frameBytes);
    qint64 sent = 0;
    qint64 failedAt = -1;
    while (sent < total) {
        const CaptureResult r = stream.append(chunk);
        sent += chunk.size();
        // failedAt holds the bytes sent up to the end of the chunk that ended the capture. Later
        // chunks must be ignored, and an outcome before that must be NotAScreen.
        if (failedAt >= 0) {
            QCOMPARE(r, CaptureResult::Ignored);
        } else if (r != CaptureResult::Waiting) {
            QCOMPARE(r, CaptureResult::NotAScreen);
            failedAt = sent;
        }
    }
    QVERIFY(failedAt >= 0);
    // Leftovers of an earlier reply may come first, so up to a frame of them is allowed.
    QVERIFY2(failedAt > frameBytes && failedAt <= frameBytes + CaptureStream::echo.size() +
                                                      CaptureStream::prompt.size() +
                                                      2 * CaptureStream::margin + chunkSize,
             qPrintable(QString::number(failedAt)));
    QCOMPARE(stream.bytesReceived(), total);
    QVERIFY(stream.finished());
    QVERIFY(stream.frame().isEmpty());
    QVERIFY2(stream.message().contains(QStringLiteral("not a screen")), qPrintable(stream.message()));
    // After an outcome stalled() has nothing new to tell and answers Waiting, so a late timeout
    // does not report the failure twice.
    QCOMPARE(stream.stalled(), CaptureResult::Waiting);

    // The next request starts afresh.
    const QByteArray frame = frameOf(model);
    // The same object is used again on purpose, to show that reset() clears the failure, the
    // message and the counts.
    stream.reset(frameBytes);
    QCOMPARE(stream.append(replyTo(frame)), CaptureResult::Completed);
    QCOMPARE(stream.frame().toByteArray(), frame);
}

void TestCaptureStream::bytesAfterCompletionAreCountedButIgnored() {
    const QByteArray tiny = frameOf(4);
    CaptureStream stream;
    stream.reset(frameBytesOf(4));
    QCOMPARE(stream.append(replyTo(tiny)), CaptureResult::Completed);

    // NanoVNA-F style: the trailing line feed earns another prompt.
    QCOMPARE(stream.append("\r\nch> "), CaptureResult::Ignored);
    const QByteArray flood(1 << 20, 'x');
    for (int i = 0; i < 8; ++i)
        QCOMPARE(stream.append(flood), CaptureResult::Ignored);

    // 153613 bytes of reply, 6 of line end and prompt, and 8 MiB of flood: 8542227 in all. The
    // pixel count below stays at the frame's size.
    QCOMPARE(stream.bytesReceived(), qint64(replyTo(tiny).size()) + 6 + 8 * flood.size());
    QCOMPARE(stream.pixelBytesReceived(), frameBytesOf(4));
    QCOMPARE(stream.stalled(), CaptureResult::Waiting);
    QCOMPARE(stream.frame().toByteArray(), tiny);
}

void TestCaptureStream::secondRequestMidReplyStartsOver() {
    const QByteArray first = replyTo(frameOf(4, 7));
    const QByteArray second = frameOf(4, 8);
    CaptureStream stream;
    stream.reset(frameBytesOf(4));
    // 9 bytes of echo and 59991 of pixels, so the first request is well inside its frame when the
    // second one starts.
    QCOMPARE(stream.append(QByteArrayView(first).first(60000)), CaptureResult::Waiting);
    stream.reset(frameBytesOf(4));
    QCOMPARE(stream.bytesReceived(), 0);
    QCOMPARE(stream.pixelBytesReceived(), 0);

    // The rest of the old reply, its prompt included, arrives ahead of the new echo.
    const QByteArray rest = first.mid(60000) + replyTo(second);
    // The 93613 old bytes end in a complete prompt, which must not finish the new request because
    // its echo has not come yet. The pictures differ, so old pixels in the new frame would show.
    QCOMPARE(feed(stream, chunked(rest, 1000)).result, CaptureResult::Completed);
    QCOMPARE(stream.bytesReceived(), rest.size());
    QCOMPARE(stream.frame().toByteArray(), second);
}

void TestCaptureStream::plainSilenceKeepsWaiting() {
    const QByteArray bytes = replyTo(frameOf(4));
    CaptureStream stream;
    stream.reset(frameBytesOf(4));
    QCOMPARE(stream.stalled(), CaptureResult::Waiting);
    // The nine bytes are exactly the echo, so the pixel count is still 0; the next 50000 are all
    // pixels.
    QCOMPARE(stream.append(bytes.left(9)), CaptureResult::Waiting);
    QCOMPARE(stream.pixelBytesReceived(), 0);
    QCOMPARE(stream.append(bytes.mid(9, 50000)), CaptureResult::Waiting);
    QCOMPARE(stream.pixelBytesReceived(), 50000);
    QCOMPARE(stream.stalled(), CaptureResult::Waiting);
    QVERIFY(!stream.finished());
    QVERIFY(stream.message().isEmpty());
    // The line comes back and the frame still completes.
    QCOMPARE(stream.append(bytes.mid(50009)), CaptureResult::Completed);
}

void TestCaptureStream::frameOnlyOnceCompleted() {
    CaptureStream stream;
    stream.reset(frameBytesOf(4));
    QVERIFY(stream.frame().isEmpty());
    // All pixel bytes are there, but without the prompt the frame is not confirmed and frame()
    // stays empty.
    QCOMPARE(stream.append(replyTo(frameOf(4)).chopped(4)), CaptureResult::Waiting);
    QVERIFY(stream.frame().isEmpty());
    QCOMPARE(stream.append("ch> "), CaptureResult::Completed);
    QCOMPARE(stream.frame().size(), frameBytesOf(4));
    // A new request, for another model say, drops the old frame.
    stream.reset(frameBytesOf(2));
    // reset() empties the frame and takes over the new size before a byte of the new reply has
    // come.
    QVERIFY(stream.frame().isEmpty());
    QCOMPARE(stream.frameBytes(), frameBytesOf(2));
    QVERIFY(!stream.finished());
}

void TestCaptureStream::progressPosition_data() {
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("frameBytes");
    QTest::addColumn<int>("position");
    // 3840 x 100 / 768000 is exactly 0.5. This and the next three rows fix ties to the even
    // neighbour: 0.5 gives 0, 1.5 and 2.5 give 2, 3.5 gives 4.
    QTest::newRow("0.5 rounds down to even") << qint64(3840) << qint64(768000) << 0;
    QTest::newRow("1.5 rounds up to even") << qint64(11520) << qint64(768000) << 2;
    QTest::newRow("2.5 rounds down to even") << qint64(19200) << qint64(768000) << 2;
    QTest::newRow("3.5 rounds up to even") << qint64(26880) << qint64(768000) << 4;
    QTest::newRow("just above a half rounds up") << qint64(3841) << qint64(768000) << 1;
    QTest::newRow("nine echo bytes") << qint64(9) << qint64(768000) << 0;
    // The 13 bytes of echo and prompt are counted too, so the received bytes exceed the frame, and
    // the position must still be 100.
    QTest::newRow("complete NanoVNA-H 4 reply") << qint64(307213) << qint64(307200) << 100;
    // A frame size of 0 must give 0 and not a division by zero.
    QTest::newRow("unknown model") << qint64(5000) << qint64(0) << 0;
    QTest::newRow("bytes past the frame are clamped") << qint64(400000) << qint64(153600) << 100;
    QTest::newRow("100 x a 32-bit count does not overflow")
        << qint64(std::numeric_limits<qint32>::max()) << qint64(std::numeric_limits<qint32>::max()) << 100;
    // Both counts are multiples of 2^32, so cutting them to 32 bits would leave 0 of 0.
    QTest::newRow("past 4 GiB, half way") << (qint64(3) << 32) << (qint64(6) << 32) << 50;
}

void TestCaptureStream::progressPosition() {
    QFETCH(qint64, received);
    QFETCH(qint64, frameBytes);
    QFETCH(int, position);
    // The leading :: is needed because the test slot of the same name hides the function under
    // test.
    QCOMPARE(::progressPosition(received, frameBytes), position);
}

QTEST_MAIN(TestCaptureStream)
#include "tst_capturestream.moc"
