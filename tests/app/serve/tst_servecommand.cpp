// SPDX-License-Identifier: GPL-3.0-or-later
// `panelsnap serve` with one and with several -p, run as a script runs it, against stand-ins on
// pseudo-terminals: each instrument at its own page, socket and screenshot, and the index.
#include "fake_instrument.h"
#include "standinfamily.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

namespace {

constexpr int timeoutMs = 20000;
// Fixed here rather than left to the server, because pathsOfSeveral_data() builds its targets
// before a server is running.
const QString token = QStringLiteral("serve-test-token");

// The status stays 0 when no HTTP answer came, since a missing attribute converts to 0, so a
// comparison with 200 or 404 fails plainly.
struct Answer {
    int status = 0;
    QByteArray body;
};

} // namespace

class TestServeCommand : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Held by pointer so that a reference to an instrument stays valid when the vector grows:
    // serveTwo() keeps the first one while it adds the second.
    std::vector<std::unique_ptr<FakeInstrument>> m_vnas;
    // The lines each instrument received, at the same index as in m_vnas.
    std::vector<QStringList> m_heard;
    std::unique_ptr<QProcess> m_serve;
    QStringList m_lines; // standard output so far
    QNetworkAccessManager m_network;

    // Adds an instrument at the end of m_vnas and starts it. The seed is its position plus one, 1
    // for the first and 2 for the second, so two of the same family do not share a seed.
    FakeInstrument& startInstrument(StandInFamily family) {
        FakeInstrument::Options options;
        options.family = family;
        options.seed = quint32(m_vnas.size() + 1);
        m_vnas.push_back(std::make_unique<FakeInstrument>(options));
        m_heard.emplace_back();
        // The slot captures this index and not a reference to the list, because a later
        // emplace_back() may move the lists to new memory.
        const size_t at = m_heard.size() - 1;
        connect(m_vnas.back().get(), &FakeInstrument::LineReceived, this,
                [this, at](const QString& l) { m_heard[at] << l; });
        // Started only after the signal is connected, so that the very first line it receives is
        // recorded.
        m_vnas.back()->Start();
        return *m_vnas.back();
    }
    // Starts the server on a free port; the stand-ins answer from this test's event loop.
    void serve(const QStringList& arguments) {
        m_serve = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child inherits neither a display nor a platform choice from the environment of the
        // test run, so serving has to work without them.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        m_serve->setProcessEnvironment(env);
        m_serve->setWorkingDirectory(m_dir.path());
        // The tests count the lines of standard output and look for reasons on standard error, so
        // the two must not be mixed.
        m_serve->setProcessChannelMode(QProcess::SeparateChannels);
        connect(m_serve.get(), &QProcess::readyReadStandardOutput, this, [this] {
            // Takes whole lines only. Half a link stays in the process's buffer until its newline
            // comes, so an entry of m_lines is complete from the start; trimmed() drops the
            // newline but keeps the tab inside a line.
            while (m_serve->canReadLine())
                m_lines << QString::fromUtf8(m_serve->readLine()).trimmed();
        });
        // Port 0 lets the system choose a free port, which the test learns only from the printed
        // links.
        m_serve->start(QStringLiteral(PANELSNAP_EXECUTABLE),
                       QStringList{QStringLiteral("serve"), QStringLiteral("--listen"),
                                   QStringLiteral("127.0.0.1:0"), QStringLiteral("--token"), token} +
                           arguments);
        // A failed check here leaves only this helper, not the test that called it. That is why
        // callers ask QTest::currentTestFailed() before they go on.
        QVERIFY2(m_serve->waitForStarted(), qPrintable(m_serve->errorString()));
    }
    // Two instruments served, once the server has printed its links.
    void serveTwo(StandInFamily first, StandInFamily second) {
        const FakeInstrument& one = startInstrument(first);
        const FakeInstrument& two = startInstrument(second);
        // The order of the -p options sets the numbers: `first` is served under /1/ and `second`
        // under /2/.
        serve({QStringLiteral("-p"), one.DevicePath(), QStringLiteral("-p"), two.DevicePath()});
        if (!QTest::currentTestFailed())
            QTRY_COMPARE_WITH_TIMEOUT(m_lines.size(), 3, timeoutMs);
    }
    // The server's address, from the first line it printed.
    QString origin() const {
        // Needs a printed line. Before that value(0) is empty, the port is -1 and the result is no
        // usable address.
        const QUrl url(m_lines.value(0));
        return QStringLiteral("http://127.0.0.1:%1").arg(url.port());
    }
    Answer get(const QString& target) {
        QNetworkReply* reply = m_network.get(QNetworkRequest(QUrl(origin() + target)));
        QElapsedTimer clock;
        clock.start();
        while (!reply->isFinished() && clock.elapsed() < timeoutMs)
            QTest::qWait(5);
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        reply->deleteLater();
        return answer;
    }
    // Asks again until `done` holds or `ms` have passed, however long each asking takes.
    template <typename Predicate> static bool within(int ms, Predicate done) {
        // The condition is tried before the clock is looked at, so it runs at least once. With a
        // limit of 20000, an asking that starts at 19900 and takes three seconds still counts if
        // it succeeds.
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > ms)
                return false;
            QTest::qWait(100);
        }
        return true;
    }
    // Both sides of a comparison are brought to the same format, because two QImages of different
    // formats are unequal even when they show the same colours. A body that is no PNG gives a null
    // image.
    static QImage pictureOf(const Answer& answer) {
        return QImage::fromData(answer.body, "PNG").convertToFormat(QImage::Format_RGB32);
    }
    static QImage screenOf(const FakeInstrument& vna) {
        return vna.Screen().convertToFormat(QImage::Format_RGB32);
    }
    // Gives a path with its query and no host, which is the form the index uses in its links as
    // well as the form get() takes.
    QString withToken(const QString& path) const { return path + QStringLiteral("?token=") + token; }
    // Stops the server as a service manager does; it leaves every instrument as it was.
    void stopServing() {
        m_serve->terminate();
        QTRY_COMPARE_WITH_TIMEOUT(m_serve->state(), QProcess::NotRunning, timeoutMs);
        // A process ended by the signal itself would be reported as a crash. A normal exit with
        // code 0 shows that the server caught the request and finished in its own way.
        QCOMPARE(m_serve->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_serve->exitCode(), 0);
    }

private slots:
    // Runs after failed tests too, when the server may still be up. The process goes first, then
    // the instruments, and m_heard last, because the instruments' slots write into it by index.
    void cleanup() {
        if (m_serve && m_serve->state() != QProcess::NotRunning) {
            m_serve->kill();
            m_serve->waitForFinished();
        }
        m_serve.reset();
        m_lines.clear();
        m_vnas.clear();
        m_heard.clear();
    }

    void severalInstrumentsEachOnItsOwnPage() {
        // Two different families, because the check of the index needs two different names to look
        // for.
        serveTwo(StandInFamily::TinySa, StandInFamily::NanoVnaH4);
        if (QTest::currentTestFailed())
            return;
        const FakeInstrument& tinySa = *m_vnas[0];
        const FakeInstrument& h4 = *m_vnas[1];
        // The first line is the index; the instruments' own pages follow in the order given.
        QVERIFY2(QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.1:\\d+/\\?token=") + token + u'$')
                     .match(m_lines[0])
                     .hasMatch(),
                 qPrintable(m_lines[0]));
        // After the link comes a tab and then the device path exactly as it was given with -p.
        QCOMPARE(m_lines[1], origin() + withToken(QStringLiteral("/1/")) + u'\t' + tinySa.DevicePath());
        QCOMPARE(m_lines[2], origin() + withToken(QStringLiteral("/2/")) + u'\t' + h4.DevicePath());

        // The index names both, once identified, with links to their pages.
        const auto namesBoth = [this] {
            // Asks for the index afresh at each try, since it can be served before the instruments
            // have been identified.
            const QByteArray body = get(withToken(QStringLiteral("/"))).body;
            return body.contains("tinySA") && body.contains("NanoVNA-H");
        };
        QTRY_VERIFY_WITH_TIMEOUT(namesBoth(), timeoutMs);
        const Answer index = get(withToken(QStringLiteral("/")));
        QCOMPARE(index.status, 200);
        // The closing quotation mark belongs to the search, so the link must end right after the
        // token.
        for (const QString& link : {withToken(QStringLiteral("/1/")), withToken(QStringLiteral("/2/"))})
            QVERIFY2(index.body.contains("href=\"" + link.toUtf8() + '"'), index.body.constData());
        QVERIFY(index.body.contains(h4.DevicePath().toUtf8()));

        // Each screenshot is its own instrument's exact screen.
        const Answer first = get(withToken(QStringLiteral("/1/screenshot.png")));
        const Answer second = get(withToken(QStringLiteral("/2/screenshot.png")));
        QCOMPARE(first.status, 200);
        QCOMPARE(second.status, 200);
        // The order matters: if the two numbers were swapped, each picture would be compared with
        // the other instrument's screen and fail.
        QCOMPARE(pictureOf(first), screenOf(tinySa));
        QCOMPARE(pictureOf(second), screenOf(h4));
        QCOMPARE(get(withToken(QStringLiteral("/2/"))).status, 200);

        // A viewer of the second makes only the second live, and its end turns it off again.
        QWebSocket viewer(origin());
        QStringList texts;
        connect(&viewer, &QWebSocket::textMessageReceived, this, [&texts](const QString& t) { texts << t; });
        viewer.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(QUrl(origin()).port()) +
                         withToken(QStringLiteral("/2/socket"))));
        QTRY_VERIFY_WITH_TIMEOUT(m_heard[1].contains(QStringLiteral("refresh on")), timeoutMs);
        // Searches the raw text, so it relies on the JSON being written without spaces around the
        // colon.
        QTRY_VERIFY_WITH_TIMEOUT(texts.filter(QStringLiteral("\"type\":\"screen\"")).size() >= 1, timeoutMs);
        const QJsonObject screen =
            QJsonDocument::fromJson(texts.filter(QStringLiteral("\"type\":\"screen\"")).constFirst().toUtf8())
                .object();
        QCOMPARE(QSize(screen.value(QStringLiteral("width")).toInt(),
                       screen.value(QStringLiteral("height")).toInt()),
                 h4.Screen().size());
        // Checked only once the second instrument's screen has been announced; earlier, the
        // silence of the first would prove little.
        QVERIFY(!m_heard[0].contains(QStringLiteral("refresh on")));
        viewer.close();
        QTRY_VERIFY_WITH_TIMEOUT(m_heard[1].contains(QStringLiteral("refresh off")), timeoutMs);
        stopServing();
    }

    // Only the instruments' own paths exist, each behind the token.
    void pathsOfSeveral_data() {
        // The rows hold targets without a host, because the port is not known until
        // pathsOfSeveral() has started its server.
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        // The rows that expect 404 carry the right token, so the path alone decides.
        QTest::newRow("a third instrument") << withToken(QStringLiteral("/3/")) << 404;
        QTest::newRow("no slash after the number") << withToken(QStringLiteral("/1")) << 404;
        // Only the plain form of a number is a path: 01 must not be read as 1.
        QTest::newRow("a leading zero") << withToken(QStringLiteral("/01/")) << 404;
        QTest::newRow("instrument 0") << withToken(QStringLiteral("/0/")) << 404;
        QTest::newRow("the single instrument's screenshot")
            << withToken(QStringLiteral("/screenshot.png")) << 404;
        QTest::newRow("a file beside the page") << withToken(QStringLiteral("/1/page.js")) << 404;
        // A missing token is answered with 401 and a wrong one with 403.
        QTest::newRow("index without the token") << QStringLiteral("/") << 401;
        QTest::newRow("page without the token") << QStringLiteral("/2/") << 401;
        QTest::newRow("index with a wrong token") << QStringLiteral("/?token=wrong") << 403;
        QTest::newRow("screenshot with a wrong token")
            << QStringLiteral("/1/screenshot.png?token=wrong") << 403;
        // Path and token are right here; what the request lacks is the upgrade to a WebSocket,
        // hence 400 and not 404.
        QTest::newRow("plain GET of a socket") << withToken(QStringLiteral("/2/socket")) << 400;
    }
    void pathsOfSeveral() {
        QFETCH(QString, target);
        QFETCH(int, status);
        serveTwo(StandInFamily::TinySa, StandInFamily::TinySa);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(get(target).status, status);
    }

    // With one -p the links are those of a single instrument, and nothing else is printed.
    void oneInstrumentStaysAtTheRoot() {
        const FakeInstrument& tinySa = startInstrument(StandInFamily::TinySa);
        serve({QStringLiteral("-p"), tinySa.DevicePath()});
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(m_lines.size(), 1, timeoutMs);
        QCOMPARE(m_lines[0], origin() + withToken(QStringLiteral("/")));
        // Repeated until it succeeds, because the link is printed without waiting for the
        // instrument to be ready.
        QTRY_COMPARE_WITH_TIMEOUT(get(withToken(QStringLiteral("/screenshot.png"))).status, 200, timeoutMs);
        QCOMPARE(pictureOf(get(withToken(QStringLiteral("/screenshot.png")))), screenOf(tinySa));
        QCOMPARE(get(withToken(QStringLiteral("/1/"))).status, 404);
        stopServing();
        // Counted again after the exit, so that a line printed later, even while stopping, would
        // be noticed.
        QCOMPARE(m_lines.size(), 1);
    }

    // An instrument that goes away is no reason to stop: the screenshot says it is not there,
    // and once the device is back it is opened again.
    void unpluggedInstrumentComesBack() {
        const QString link = m_dir.filePath(QStringLiteral("vna"));
        startInstrument(StandInFamily::NanoVnaH4).MakeLink(link);
        serve({QStringLiteral("-p"), link});
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(m_lines.size(), 1, timeoutMs);
        const QString shot = withToken(QStringLiteral("/screenshot.png"));
        QTRY_COMPARE_WITH_TIMEOUT(get(shot).status, 200, timeoutMs);

        // Both the device and its name go, so the server can neither read on nor open the link
        // again until it is made anew.
        m_vnas.back()->Hangup();
        QFile::remove(link);
        QVERIFY2(within(timeoutMs, [&] { return get(shot).body.contains("not connected"); }),
                 m_serve->readAllStandardError().constData());
        QCOMPARE(get(shot).status, 503);
        QCOMPARE(m_serve->state(), QProcess::Running);

        // Another family than before, so that the picture compared below must come from the new
        // device and cannot be one kept from the old.
        const FakeInstrument& again = startInstrument(StandInFamily::TinySa);
        m_vnas.back()->MakeLink(link);
        QVERIFY(within(timeoutMs, [&] { return get(shot).status == 200; }));
        QCOMPARE(pictureOf(get(shot)), screenOf(again));
        stopServing();
    }

    void exitStatuses_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        // @busy is a placeholder, filled in by exitStatuses() once a port is really taken. Failing
        // to listen exits with 1, arguments that make no sense with 2.
        QTest::newRow("address in use") << QStringList{QStringLiteral("--listen"), QStringLiteral("@busy")} << 1
                                        << "in use";
        QTest::newRow("no port number") << QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1")}
                                        << 2 << "ADDRESS:PORT";
        // No cert.pem is created: the missing --key is reason enough to refuse.
        QTest::newRow("certificate without key")
            << QStringList{QStringLiteral("--cert"), QStringLiteral("cert.pem")} << 2 << "--key";
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--shout")} << 2 << "shout";
    }
    // Refused at the start, with the reason, before any instrument is touched.
    void exitStatuses() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, said);
        // Holds its port until the end of the function, so the address is still in use when the
        // server tries it. It listens for every row, though only the first uses it.
        QTcpServer busy;
        QVERIFY(busy.listen(QHostAddress::LocalHost));
        arguments.replaceInStrings(QStringLiteral("@busy"),
                                   QStringLiteral("127.0.0.1:%1").arg(busy.serverPort()));
        const FakeInstrument& vna = startInstrument(StandInFamily::TinySa);
        // Started without serve(), which would add its own --listen and --token to the arguments
        // under test. If a check fails early, the destructor of QProcess ends the child.
        QProcess serve;
        serve.setWorkingDirectory(m_dir.path());
        // The last --listen given is the one taken.
        serve.start(QStringLiteral(PANELSNAP_EXECUTABLE),
                    QStringList{QStringLiteral("serve"), QStringLiteral("-p"), vna.DevicePath()} + arguments);
        QVERIFY(serve.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(serve.state(), QProcess::NotRunning, timeoutMs);
        QCOMPARE(serve.exitCode(), status);
        const QString error = QString::fromUtf8(serve.readAllStandardError());
        QVERIFY2(error.contains(said), qPrintable(error));
        // A refused start must not print a link that a script could take for a running server.
        QVERIFY(serve.readAllStandardOutput().isEmpty());
        // Not a single line reached the instrument, so the arguments were judged before the port
        // was used.
        QCOMPARE(m_heard[0], QStringList{});
    }

    // One device under two names would be read by two sessions at once.
    void samePortTwiceIsRefused() {
        const FakeInstrument& vna = startInstrument(StandInFamily::TinySa);
        // The two names differ as text, so comparing the arguments as they were typed would not
        // find the repetition.
        const QString link = m_dir.filePath(QStringLiteral("sa"));
        m_vnas.back()->MakeLink(link);
        serve({QStringLiteral("-p"), vna.DevicePath(), QStringLiteral("-p"), link});
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(m_serve->state(), QProcess::NotRunning, timeoutMs);
        QCOMPARE(m_serve->exitCode(), 2);
        const QString error = QString::fromUtf8(m_serve->readAllStandardError());
        QVERIFY2(error.contains(QStringLiteral("given twice")), qPrintable(error));
        QVERIFY(m_heard[0].isEmpty());
    }
};

QTEST_MAIN(TestServeCommand)
#include "tst_servecommand.moc"
