// SPDX-License-Identifier: GPL-3.0-or-later
// The picture and its marks are the user's work: what the instrument does, or fails to do,
// never takes them away without an undo. Through the real window and the stand-in.
#include "app/ui/screenview.h"
#include "fake_instrument.h"
#include "image/picture.h"
#include "standinfamily.h"
#include "support/windowfixture.h"

#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

namespace {
constexpr int timeoutMs = 20000;
} // namespace

// Each test builds a new window and a new instrument through start(), draws one line as the user's
// mark, then lets the instrument act and compares the picture with the copy taken before. A failed
// QVERIFY inside a helper returns from that helper alone, so tests ask currentTestFailed() after
// start() or goLiveOnH4() before they touch the window.
class TestPictureKeeping : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> m_fx;
    // Reset after m_fx in cleanup(), so the window goes while the device it opened still exists.
    std::unique_ptr<FakeInstrument> m_vna;
    // The lines the instrument received, in order. Tests wait on them to know how far the exchange
    // has got.
    QStringList m_heard;
    QImage m_marked; // the picture before Live, a line drawn on it

    // Settings go to the ini before create(), so the window is built with them in place. The port
    // is opened last, once the window is active and the instrument runs.
    void start(const QByteArray& ini, const FakeInstrument::Options& options) {
        m_fx = std::make_unique<WindowFixture>();
        m_fx->writeIni(ini);
        m_fx->create();
        QVERIFY(m_fx->show());
        m_fx->window().activateWindow(); // shortcuts belong to the active window
        QVERIFY(QTest::qWaitForWindowActive(&m_fx->window()));
        m_vna = std::make_unique<FakeInstrument>(options);
        m_vna->Start();
        // Connected before openPort(), so that lines sent while the port opens are heard too.
        connect(m_vna.get(), &FakeInstrument::LineReceived, this, [this](const QString& l) { m_heard << l; });
        m_fx->openPort(m_vna->DevicePath());
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
    }
    // Press, move and release make up one stroke, which counts as a single step in the picture's
    // history.
    void drawLine() {
        QTest::mousePress(m_fx->view(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mouseMove(m_fx->view(), QPoint(200, 100));
        QTest::mouseRelease(m_fx->view(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    }
    void key(QKeySequence keys) { QTest::keySequence(&m_fx->window(), keys); }
    QPushButton* button(const char* name) const { return m_fx->child<QPushButton>(name); }
    // Live on a NanoVNA-H 4 whose screen keeps moving, once its pushes have begun.
    void goLiveOnH4() {
        FakeInstrument::Options options;
        options.family = StandInFamily::NanoVnaH4;
        options.liveIntervalMs = 40;
        start("[VNA type]\r\nType=H 4\r\n[Picture]\r\nResize=0\r\n", options);
        if (QTest::currentTestFailed())
            return;
        drawLine();
        // Copied before the click: from then on the live picture may replace the marked one.
        m_marked = m_fx->picture();
        button("liveButton")->click();
        // The click alone proves nothing yet. This line shows that the window's request for pushes
        // has reached the instrument.
        QTRY_VERIFY_WITH_TIMEOUT(m_heard.contains(QStringLiteral("refresh on")), timeoutMs);
    }

private slots:
    void init() { m_heard.clear(); }
    void cleanup() {
        m_fx.reset();
        m_vna.reset();
    }

    void failedCaptureKeepsThePicture_data() {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("said");
        QTest::newRow("cable pulled half-way") << 0 << "disconnected";
        QTest::newRow("silent half-way") << 1 << "stopped after";
        QTest::newRow("refused") << 2 << "no screen dump command";
    }
    void failedCaptureKeepsThePicture() {
        QFETCH(int, how);
        QFETCH(QString, said);
        FakeInstrument::Options options;
        // The dump leaves in small paced pieces, so a failure can strike with part of the picture
        // already received.
        options.chunkSize = 4096;
        options.paceMs = 2;
        // The row number switches on one fault and leaves the others off: for how = 1, cutAfter is
        // -1, stallAfter is 100000 and noScreenDump is false.
        options.cutAfter = how == 0 ? 100000 : -1;
        options.stallAfter = how == 1 ? 100000 : -1;
        options.noScreenDump = how == 2;
        start("[COM]\r\nIdentify=0\r\n", options);
        if (QTest::currentTestFailed())
            return;
        drawLine();
        const QImage marked = m_fx->picture();
        button("captureButton")->click();
        // The message may be in the status text or among the errors, so both are searched as one
        // string.
        QTRY_VERIFY_WITH_TIMEOUT((m_fx->statusText() + m_fx->errors.join('\n')).contains(said), timeoutMs);
        QCOMPARE(m_fx->picture(), marked);
        QCOMPARE(m_fx->shown(), marked);
        // The one step is the drawn line. A count of 2 would mean the failed capture had added a
        // step, 0 that the mark could no longer be undone.
        QCOMPARE(m_fx->view()->picture()->history()->count(), 1);
    }

    // The live picture replaces the marked one as one step: after Live, undo gives it back and
    // redo the live picture as it ended.
    void liveStartKeepsTheMarks() {
        goLiveOnH4();
        if (QTest::currentTestFailed())
            return;
        // At an interval of 40 ms this leaves time for about seven live changes, so the picture
        // has moved on from the marked one.
        QTest::qWait(300);
        button("liveButton")->click();
        QTRY_VERIFY(!button("liveButton")->isChecked());
        QTest::qWait(300); // pushes already under way settle
        // Taken after the settling time. An update arriving later would change the picture and
        // make the redo comparison below fail.
        const QImage ended = m_fx->picture();
        QVERIFY(ended != m_marked);
        // A single undo has to cross the whole live session, however many updates it had, and the
        // redo has to return its last state.
        key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(m_fx->picture(), m_marked);
        QCOMPARE(m_fx->shown(), m_marked);
        key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        QCOMPARE(m_fx->picture(), ended);
    }

    // A picture from elsewhere ends Live first: the instrument's updates do not paint over it.
    void pictureFromElsewhereEndsLive_data() {
        QTest::addColumn<bool>("drop");
        QTest::newRow("paste") << false;
        QTest::newRow("dropped file") << true;
    }
    void pictureFromElsewhereEndsLive() {
        QFETCH(bool, drop);
        goLiveOnH4();
        if (QTest::currentTestFailed())
            return;
        QImage other(480, 320, QImage::Format_RGB32);
        other.fill(Qt::darkGreen);
        if (drop) {
            const QString file = m_fx->path(QStringLiteral("other.png"));
            QVERIFY(other.save(file));
            QMimeData mime;
            // The drag and drop events keep a pointer to the mime data and do not own it, so it
            // stays in scope until both have been delivered.
            mime.setUrls({QUrl::fromLocalFile(file)});
            QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&m_fx->window(), &enter);
            QDropEvent event(QPointF(400, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&m_fx->window(), &event);
        } else {
            QGuiApplication::clipboard()->setImage(other);
            key(QKeySequence(Qt::CTRL | Qt::Key_V));
        }
        QCOMPARE(m_fx->picture(), other);
        QVERIFY(!button("liveButton")->isChecked());
        // Fifteen live intervals of 40 ms: an update that still got through would have painted
        // over the picture by now.
        QTest::qWait(600);
        QCOMPARE(m_fx->picture(), other);
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
    }

    // "t.bmp" holds the enlarged picture of a capture; Live by repeated captures leaves it be.
    void smallScreenCopyIsForCapturesOnly() {
        FakeInstrument::Options options;
        options.model = 4;
        start("[COM]\r\nIdentify=0\r\n[VNA type]\r\nType=tinySA\r\n[Picture]\r\nResize=1\r\n", options);
        if (QTest::currentTestFailed())
            return;
        const QString copy = m_fx->path(QStringLiteral("t.bmp"));
        button("liveButton")->click();
        // One capture could be a plain single shot. The third request shows that Live is repeating
        // them.
        QTRY_VERIFY_WITH_TIMEOUT(m_heard.filter(QStringLiteral("capture")).size() >= 3, timeoutMs);
        button("liveButton")->click();
        QTRY_VERIFY(!button("liveButton")->isChecked());
        QCOMPARE(m_fx->picture().size(), QSize(800, 480));
        // Checked before the capture below, which must then write the file under the same
        // settings. So its absence here comes from Live and not from the copy being switched off.
        QVERIFY(!QFile::exists(copy));
        button("captureButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(copy), timeoutMs);
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
    }
};

QTEST_MAIN(TestPictureKeeping)
#include "tst_picturekeeping.moc"
