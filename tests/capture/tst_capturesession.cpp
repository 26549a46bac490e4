// SPDX-License-Identifier: GPL-3.0-or-later
// The capture exchange without a window: the session against the instrument stand-in on a
// pseudo-terminal.
#include "app/ui/failuretext.h"
#include "capture/capturesession.h"
#include "capture/v2frameparser.h"
#include "decode/encode.h"
#include "decode/models.h"
#include "fake_instrument.h"
#include "support/testscreens.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <set>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {
// A spy keeps signal arguments as variants. One of another type would give a default-constructed
// failure here, not an error.
CaptureFailure failureOf(const QVariant& signalArgument) {
    return qvariant_cast<CaptureFailure>(signalArgument);
}

// The plain facts without the window's advice. silentInstrumentIsReported uses windowFailureText
// where the advice itself is tested.
QString factsOf(const QVariant& signalArgument) {
    return captureFailureFacts(failureOf(signalArgument));
}

// A terminal whose far end the test writes by hand, for bytes that come when nobody asked.
class HandTerminal {
public:
    // If no terminal can be had, both descriptors stay -1 and the path stays empty, which is what
    // the test checks before using it.
    HandTerminal() {
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        m_path = QString::fromLocal8Bit(name);
        // Raw mode keeps the terminal from echoing, translating line ends or acting on control
        // characters, any of which would spoil pixel bytes. The master is made non-blocking
        // because the session reads on this same thread: a blocked write would stop the reader
        // that has to make room for it.
        termios tio{};
        ::tcgetattr(m_slave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    ~HandTerminal() {
        // One check covers both descriptors, since openpty sets both or neither.
        if (m_master >= 0) {
            ::close(m_master);
            ::close(m_slave);
        }
    }
    // A copy would close the same two descriptors a second time.
    HandTerminal(const HandTerminal&) = delete;
    HandTerminal& operator=(const HandTerminal&) = delete;

    QString path() const { return m_path; }
    // Writes as the terminal takes it, letting the event loop run (and the session read) in
    // between; false when the bytes do not get through.
    bool send(const QByteArray& bytes) {
        qsizetype done = 0;
        // Gives up after 1000 waits of 5 ms in a row with nothing taken, about 5 seconds. Each
        // successful write resets the count, so a long but moving transfer is not cut off.
        for (int idle = 0; done < bytes.size() && idle < 1000;) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
                idle = 0;
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                // EAGAIN means the terminal is full and EINTR that a signal came in between; both
                // are worth another try, other errors are final.
                return false;
            } else {
                ++idle;
                // The wait runs the event loop, and that is when the session gets to read and
                // empty the terminal.
                QTest::qWait(5);
            }
        }
        return done == bytes.size();
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};

// The descriptors this process has open on `path`.
std::set<int> descriptorsOn(const QString& path) {
    std::set<int> found;
    // Linux lists each open descriptor here as a link named by its number. QDir::System is needed
    // because links to device files are left out otherwise.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& name : fds.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(fds.filePath(name)).symLinkTarget() == path)
            found.insert(name.toInt());
    }
    return found;
}

// Identification off: nothing but the screenshot request goes out, as these tests expect.
SerialSettings settingsFor(const QString& device) {
    SerialSettings s;
    s.device = device;
    s.identify = false;
    return s;
}

QString modelCaption(int model) {
    return QString::fromUtf8(modelAt(model).caption);
}

// Long enough for a frame at pty speed and for the 3 s silence that ends a reply.
constexpr int replyTimeoutMs = 20000;
} // namespace

class TestCaptureSession : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeInstrument> m_instrument;
    std::unique_ptr<CaptureSession> m_session;

    // Starts the stand-in and opens the session on it with this model selected.
    void connectTo(const FakeInstrument::Options& options, int selected) {
        m_instrument = std::make_unique<FakeInstrument>(options);
        m_instrument->Start();
        // The model is chosen before the port opens, so the session already knows which reply to
        // expect.
        m_session->setModel(selected);
        m_session->open(settingsFor(m_instrument->DevicePath()));
        QVERIFY(m_session->isOpen());
    }

private slots:
    void init() { m_session = std::make_unique<CaptureSession>(); }
    // The session is destroyed while its far end still exists, so the teardown does not look like
    // a pulled cable.
    void cleanup() {
        m_session.reset();
        m_instrument.reset();
    }

    void everyModelGivesItsScreen_data();
    void everyModelGivesItsScreen();
    void silentInstrumentIsReported();
    void stalledReplySaysHowMuchArrived();
    void lateBytesAreIgnoredUntilTheNextRequest();
    void replyThatIsNoFrame_data();
    void replyThatIsNoFrame();
    void pulledCableEndsTheCapture();
    void requestWithThePortClosed();
    void failedWriteIsReported();
};

void TestCaptureSession::everyModelGivesItsScreen_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("chunkSize");
    QTest::addColumn<bool>("stalePrompt");
    for (int m = 0; m < modelCount(); ++m)
        QTest::newRow(modelAt(m).settingsName) << m << 0 << false;
    QTest::newRow("F v2.2 in 64-byte pieces") << 1 << 64 << false;
    QTest::newRow("tinySA after a stale prompt") << 4 << 0 << true;
}

void TestCaptureSession::everyModelGivesItsScreen() {
    QFETCH(int, model);
    QFETCH(int, chunkSize);
    QFETCH(bool, stalePrompt);
    FakeInstrument::Options options;
    options.model = model;
    options.chunkSize = chunkSize;
    options.stalePrompt = stalePrompt;
    options.seed = 11;
    connectTo(options, model);
    QSignalSpy frames(m_session.get(), &CaptureSession::frameReady);
    QSignalSpy problems(m_session.get(), &CaptureSession::problem);
    QSignalSpy progress(m_session.get(), &CaptureSession::progress);

    m_session->requestCapture();
    // Checked before the event loop has run again, so the capture must count as started as soon as
    // the request is made.
    QVERIFY(m_session->isCapturing());
    QVERIFY(frames.wait(replyTimeoutMs));
    QCOMPARE(frames.count(), 1);
    QCOMPARE(frames[0][0].value<QImage>(), m_instrument->Screen());
    // The message may be built even when the check passes, so the empty list needs a branch of its
    // own.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.isEmpty() ? QString() : factsOf(problems[0][0])));
    QVERIFY(!m_session->isCapturing());
    // Every byte counted, and the bar back at 0 once the frame is in.
    const bool v2 = modelAt(model).protocol == WireProtocol::V2Binary;
    // A binary reply is a fixed header plus the pixels. A shell reply is counted whole, with echo
    // and prompt, and a stale prompt adds its 4 bytes because it is read from the same port.
    const qint64 replyBytes = v2 ? V2FrameParser::headerBytes + modelAt(model).frame.pixelBytes()
                                 : m_instrument->CaptureReply().size() + (stalePrompt ? 4 : 0);
    QCOMPARE(progress.last()[0].toLongLong(), replyBytes);
    QCOMPARE(progress.last()[1].toInt(), 0);
}

void TestCaptureSession::silentInstrumentIsReported() {
    FakeInstrument::Options options;
    options.silent = true;
    connectTo(options, 0);
    QSignalSpy heard(m_instrument.get(), &FakeInstrument::LineReceived);
    QSignalSpy problems(m_session.get(), &CaptureSession::problem);
    QSignalSpy progress(m_session.get(), &CaptureSession::progress);

    m_session->requestCapture();
    QVERIFY(problems.wait(replyTimeoutMs));
    QCOMPARE(heard.count(), 1); // the request did reach it
    const CaptureFailure failure = failureOf(problems[0][0]);
    QCOMPARE(failure.reason, CaptureFailure::Reason::NoAnswer);
    QCOMPARE(failure.device, m_instrument->DevicePath());
    // The window's advice names its own controls.
    const QString text = windowFailureText(failure);
    QVERIFY2(text.contains(QStringLiteral("did not answer")), qPrintable(text));
    for (const char* what : {"switched on", "port", "\"Hardware\""})
        QVERIFY2(text.contains(QLatin1String(what)), qPrintable(text));
    QCOMPARE(progress.last()[1].toInt(), 0);
    QVERIFY(!m_session->isCapturing());
    // Silence ends the capture but not the connection, so the user can ask again without reopening
    // the port.
    QVERIFY(m_session->isOpen());
}

void TestCaptureSession::stalledReplySaysHowMuchArrived() {
    const qint64 frameBytes = modelAt(2).frame.pixelBytes();
    FakeInstrument::Options options;
    options.model = 2;
    options.chunkSize = 4096;
    // The echo is added so that exactly half the pixels get through. For model 2 that is 153600 of
    // 307200 bytes, and the message must count pixels alone, without the echo.
    options.stallAfter = CaptureStream::echo.size() + frameBytes / 2;
    connectTo(options, 2);
    QSignalSpy problems(m_session.get(), &CaptureSession::problem);
    QSignalSpy progress(m_session.get(), &CaptureSession::progress);
    QSignalSpy frames(m_session.get(), &CaptureSession::frameReady);

    m_session->requestCapture();
    QVERIFY(problems.wait(replyTimeoutMs));
    // The expected numbers are formatted for the locale the test runs in, so the digit grouping is
    // not fixed here.
    const QLocale locale;
    QCOMPARE(factsOf(problems[0][0]),
             QStringLiteral("The instrument stopped after %1 of %2 bytes.")
                 .arg(locale.toString(frameBytes / 2), locale.toString(frameBytes)));
    // The bar moved while bytes came, and went back to 0.
    bool moved = false;
    // Half the frame is 50 percent. The whole list is searched because the last entry is already
    // the reset to 0.
    for (const QVariantList& p : progress)
        moved = moved || p[1].toInt() == 50;
    QVERIFY(moved);
    QCOMPARE(progress.last()[1].toInt(), 0);
    QVERIFY(frames.isEmpty());
    QVERIFY(!m_session->isCapturing());
}

void TestCaptureSession::lateBytesAreIgnoredUntilTheNextRequest() {
    HandTerminal terminal;
    QVERIFY(!terminal.path().isEmpty());
    m_session->setModel(4);
    m_session->open(settingsFor(terminal.path()));
    QSignalSpy problems(m_session.get(), &CaptureSession::problem);
    QSignalSpy frames(m_session.get(), &CaptureSession::frameReady);
    QSignalSpy progress(m_session.get(), &CaptureSession::progress);

    // Nobody writes to the far end yet, so this request runs into the silence limit and leaves the
    // session with no capture under way.
    m_session->requestCapture();
    QVERIFY(problems.wait(replyTimeoutMs));
    QVERIFY(factsOf(problems[0][0]).contains(QStringLiteral("did not answer")));

    // The instrument wakes up and answers after all: nobody is listening any more.
    const FrameFormat& format = modelAt(4).frame;
    const QImage late = builtInTestScreen(format.width, format.height, 7);
    const QByteArray lateReply = CaptureStream::echo + encodeFrame(format, late) + CaptureStream::prompt;
    const qsizetype progressBefore = progress.count();
    // The reply holds 153600 pixel bytes, far more than a terminal buffers. It gets through only
    // if the session goes on reading and throws the bytes away.
    QVERIFY(terminal.send(lateReply));
    // The wait is meant to run out: half a second in which a wrongly accepted frame would appear.
    QVERIFY(!frames.wait(500));
    QCOMPARE(problems.count(), 1);
    QCOMPARE(progress.count(), progressBefore);

    // The next request takes only its own reply.
    const QImage next = builtInTestScreen(format.width, format.height, 8);
    // The two pictures come from different seeds, 7 and 8, so a frame put together from the late
    // reply could not pass for this one. The request goes first, since bytes sent before it would
    // be dropped.
    m_session->requestCapture();
    QVERIFY(terminal.send(CaptureStream::echo + encodeFrame(format, next) + CaptureStream::prompt));
    QVERIFY(frames.wait(replyTimeoutMs));
    QCOMPARE(frames.count(), 1);
    QCOMPARE(frames[0][0].value<QImage>(), next);
    QCOMPARE(problems.count(), 1);
}

// The expected parts are the size that arrived, the model which has that size and the size the
// selected model needs. Firmware without the command has no sizes to report.
void TestCaptureSession::replyThatIsNoFrame_data() {
    QTest::addColumn<int>("sender");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("noScreenDump");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("shorter: ends in silence")
        << 4 << 2 << false << QStringList{"153600 pixel bytes", modelCaption(4), "307200"};
    QTest::newRow("longer: prompt comes late")
        << 2 << 4 << false << QStringList{"307200 pixel bytes", modelCaption(2), "153600"};
    QTest::newRow("firmware without the command") << 3 << 3 << true << QStringList{"no screen dump command"};
}

void TestCaptureSession::replyThatIsNoFrame() {
    QFETCH(int, sender);
    QFETCH(int, selected);
    QFETCH(bool, noScreenDump);
    QFETCH(QStringList, said);
    FakeInstrument::Options options;
    options.model = sender;
    options.noScreenDump = noScreenDump;
    connectTo(options, selected);
    QSignalSpy problems(m_session.get(), &CaptureSession::problem);
    QSignalSpy frames(m_session.get(), &CaptureSession::frameReady);
    QSignalSpy progress(m_session.get(), &CaptureSession::progress);

    m_session->requestCapture();
    QVERIFY(problems.wait(replyTimeoutMs));
    const QString text = factsOf(problems[0][0]);
    for (const QString& part : said)
        QVERIFY2(text.contains(part), qPrintable(text));
    QVERIFY(frames.isEmpty());
    QCOMPARE(progress.last()[1].toInt(), 0);
    QVERIFY(!m_session->isCapturing());
}

void TestCaptureSession::pulledCableEndsTheCapture() {
    FakeInstrument::Options options;
    options.model = 0;
    options.chunkSize = 4096;
    // Ends the connection part way through the frame, so the session is still capturing when the
    // far end goes.
    options.cutAfter = 100000;
    connectTo(options, 0);
    // Read while the instrument is still connected, to compare with the path the signal carries.
    const QString path = m_instrument->DevicePath();
    QSignalSpy gone(m_session.get(), &CaptureSession::disconnected);
    QSignalSpy closed(m_session.get(), &CaptureSession::closed);
    QSignalSpy frames(m_session.get(), &CaptureSession::frameReady);
    QSignalSpy problems(m_session.get(), &CaptureSession::problem);

    m_session->requestCapture();
    QVERIFY(gone.wait(replyTimeoutMs));
    QCOMPARE(gone[0][0].toString(), path);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!m_session->isOpen());
    QVERIFY(!m_session->isCapturing());
    // The stall timer must not report a reply that was already given up.
    QVERIFY(!problems.wait(CaptureSession::stallMs + 500));
    // Read after the long wait above, so a second report in that time would be counted too.
    QCOMPARE(gone.count(), 1);
    QVERIFY(frames.isEmpty());
}

void TestCaptureSession::requestWithThePortClosed() {
    QSignalSpy problems(m_session.get(), &CaptureSession::problem);
    m_session->requestCapture();
    // There is no wait before this check: the failure has to be emitted inside requestCapture
    // itself.
    QCOMPARE(problems.count(), 1);
    QVERIFY(factsOf(problems[0][0]).contains(QStringLiteral("not open")));
    QVERIFY(!m_session->isCapturing());
}


// A write the system refuses (here: a socket whose far end no longer reads, put in the port's
// place) is reported at once, not taken for an instrument that does not answer.
void TestCaptureSession::failedWriteIsReported() {
    FakeInstrument::Options options;
    const QString path = [&] {
        m_instrument = std::make_unique<FakeInstrument>(options);
        m_instrument->Start();
        return m_instrument->DevicePath();
    }();
    const std::set<int> before = descriptorsOn(path);
    m_session->open(settingsFor(path));
    std::set<int> opened = descriptorsOn(path);
    for (int fd : before)
        opened.erase(fd);
    // Exactly one must remain, because the first entry is used below as the session's own.
    QCOMPARE(int(opened.size()), 1);
    // A request made before the session is idle would be held back, and the write tested here
    // would not happen at once.
    QTRY_COMPARE(m_session->state(), CaptureSession::State::Idle);

    // Writing to a socket that nobody reads raises SIGPIPE, which ends the process by default.
    // Ignored, the write fails with EPIPE and the session can report it. The setting holds for the
    // rest of the process.
    std::signal(SIGPIPE, SIG_IGN);
    int pair[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ::shutdown(pair[1], SHUT_RD);
    // dup2 closes the terminal under this number and puts the socket there. The session keeps
    // using the same number and notices the change only when it writes.
    QVERIFY(::dup2(pair[0], *opened.begin()) >= 0);
    QSignalSpy problems(m_session.get(), &CaptureSession::problem);
    m_session->requestCapture();
    // The limit is one second shorter than the stall time, so a report that comes from the silence
    // timer would be too late to pass.
    QVERIFY(problems.wait(CaptureSession::stallMs - 1000));
    const CaptureFailure failure = problems[0][0].value<CaptureFailure>();
    QCOMPARE(failure.reason, CaptureFailure::Reason::WriteFailed);
    QVERIFY(!failure.detail.isEmpty());
    QVERIFY(!m_session->isCapturing());
    // The session closes its own descriptor, the duplicate made by dup2. The two ends of the pair
    // are separate descriptors and are closed by the test.
    m_session->close();
    ::close(pair[0]);
    ::close(pair[1]);
}

QTEST_MAIN(TestCaptureSession)
#include "tst_capturesession.moc"
