// SPDX-License-Identifier: GPL-3.0-or-later
// Recording in the window: "Record" (F7), "Save the last 30 seconds" (Ctrl+F7) and the repeated
// quick save, through the real window and serial port against the stand-in.
#include "fake_instrument.h"
#include "support/animationreader.h"
#include "support/windowfixture.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

namespace {
// An upper limit, not a delay: the QTRY macros return as soon as their condition holds. It serves
// the waits that depend on serial traffic or a slow capture; the other waits keep Qt's own
// default.
constexpr int timeoutMs = 20000;

// Gives an empty list for a folder that does not exist, so a test may ask before anything was
// saved. Hidden files are not listed. The order is by name, which for date-and-time names of equal
// length puts the newest last.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The playing time of the whole animation, which the tests compare with the time they let pass.
int totalMs(const QList<ShownFrame>& frames) {
    int total = 0;
    for (const ShownFrame& f : frames)
        total += f.durationMs;
    return total;
}
} // namespace

class TestRecordWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> m_fx;
    std::unique_ptr<FakeInstrument> m_vna;
    QStringList m_heard;

    // Needs the fixture, so it may be called only after openOnStandIn has made one.
    QString folder() const { return m_fx->path(QStringLiteral("shots")); }

    void openOnStandIn(const QByteArray& pictureSettings, double rowReadbackMs = 0) {
        m_fx = std::make_unique<WindowFixture>();
        // The extra settings go last so that they land in the [Picture] section. Each must end
        // with its own line break, as in "RepeatSeconds=1\r\n".
        m_fx->writeIni("[VNA type]\r\nType=H 4\r\n[Picture]\r\nResize=0\r\nFolder=" +
                       QFile::encodeName(folder()) + "\r\n" + pictureSettings);
        m_fx->create();
        QVERIFY(m_fx->show());
        m_fx->window().activateWindow(); // the shortcuts belong to the active window
        QVERIFY(QTest::qWaitForWindowActive(&m_fx->window()));
        FakeInstrument::Options options;
        options.family = StandInFamily::NanoVnaH4;
        options.liveIntervalMs = 60;
        options.rowReadbackMs = rowReadbackMs;
        m_vna = std::make_unique<FakeInstrument>(options);
        m_vna->Start();
        // Connected before the port is opened, so that the first commands of the connection are
        // heard too.
        connect(m_vna.get(), &FakeInstrument::LineReceived, this, [this](const QString& l) { m_heard << l; });
        m_fx->openPort(m_vna->DevicePath());
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
    }

    void goLive(const QByteArray& pictureSettings) {
        openOnStandIn(pictureSettings);
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(&m_fx->window(), Qt::Key_F6);
        QTRY_VERIFY_WITH_TIMEOUT(m_heard.contains(QStringLiteral("refresh on")), timeoutMs);
    }

    // The one file in the quick-save folder: a date-and-time name with the suffix.
    QString writtenFile(const QString& suffix) {
        const QStringList files = filesIn(folder());
        // An empty result means "not yet" as well as "wrong", which lets QTRY_VERIFY poll this
        // method. With suffix "gif", a lone "123456.gif" is accepted; "shot.gif", or two files at
        // once, give an empty string.
        if (files.size() != 1 || !QRegularExpression(QStringLiteral("^\\d{6,}\\.") + suffix + u'$')
                                      .match(files.first())
                                      .hasMatch())
            return QString();
        return QDir(folder()).filePath(files.first());
    }

private slots:
    void init() { m_heard.clear(); }
    void cleanup() {
        m_fx.reset();
        m_vna.reset();
    }

    void recordsIntoTheQuickSaveFolder_data() {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QString>("suffix");
        // No setting at all, so the row checks the default format.
        QTest::newRow("GIF by default") << QByteArray() << "gif";
        QTest::newRow("Animation=webp") << QByteArray("Animation=webp\r\n") << "webp";
    }
    void recordsIntoTheQuickSaveFolder() {
        QFETCH(QByteArray, setting);
        QFETCH(QString, suffix);
        goLive(setting);
        if (QTest::currentTestFailed())
            return;
        const QImage atStart = m_vna->Screen().convertToFormat(QImage::Format_RGB32);
        QTest::keyClick(&m_fx->window(), Qt::Key_F7);
        QTRY_VERIFY(m_fx->child<QPushButton>("recordButton")->isChecked());
        QTest::qWait(1200);
        // F7 is a toggle: the second press ends the recording, and the file may appear a moment
        // later, hence the polling below.
        QTest::keyClick(&m_fx->window(), Qt::Key_F7);
        QTRY_VERIFY(!writtenFile(suffix).isEmpty());
        const QString path = writtenFile(suffix);
        QVERIFY2(m_fx->statusText().contains(QDir::toNativeSeparators(path)), qPrintable(m_fx->statusText()));
        QVERIFY(!m_fx->child<QPushButton>("recordButton")->isChecked());
        QVERIFY(m_fx->child<QPushButton>("liveButton")->isChecked()); // Live goes on
        const QList<ShownFrame> frames = ReadAnimation(path);
        // The 1200 ms wait spans 20 live intervals of 60 ms, so five frames leave ample room for a
        // slow machine.
        QVERIFY2(frames.size() >= 5, qPrintable(QString::number(frames.size())));
        // The screen when the recording began, give or take the step under way.
        QCOMPARE(frames.first().image.size(), atStart.size());
        // Accepts 900 to 1500 ms: the durations stored in the file must add up to the real time
        // between the two key presses.
        QVERIFY2(std::abs(totalMs(frames) - 1200) <= 300, qPrintable(QString::number(totalMs(frames))));
    }

    void endingLiveFinishesTheRecording() {
        goLive({});
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(&m_fx->window(), Qt::Key_F7);
        QTest::qWait(600);
        // Only Live is switched off here; F7 is not pressed again, yet the file must be completed
        // and readable.
        QTest::keyClick(&m_fx->window(), Qt::Key_F6);
        QTRY_VERIFY(!writtenFile(QStringLiteral("gif")).isEmpty());
        QVERIFY(!ReadAnimation(writtenFile(QStringLiteral("gif"))).isEmpty());
        QTRY_VERIFY(m_heard.contains(QStringLiteral("refresh off"))); // sent as Live ends, heard a moment later
    }

    void recordWantsLive() {
        openOnStandIn({});
        if (QTest::currentTestFailed())
            return;
        // The port is open but Live is not running, so the key must be refused with a hint and
        // leave no file.
        QTest::keyClick(&m_fx->window(), Qt::Key_F7);
        QTRY_VERIFY(m_fx->statusText().contains(QStringLiteral("\"Live\"")));
        QVERIFY(!m_fx->child<QPushButton>("recordButton")->isChecked());
        QVERIFY(filesIn(folder()).isEmpty());
    }

    void savesTheLastSeconds() {
        goLive("RecentSeconds=1\r\n");
        if (QTest::currentTestFailed())
            return;
        // Twice the one second that is kept, so the older half must have been dropped by the time
        // of the save.
        QTest::qWait(2000);
        QTest::keyClick(&m_fx->window(), Qt::Key_F7, Qt::ControlModifier);
        QTRY_VERIFY(!writtenFile(QStringLiteral("gif")).isEmpty());
        const QList<ShownFrame> frames = ReadAnimation(writtenFile(QStringLiteral("gif")));
        QVERIFY2(frames.size() >= 5, qPrintable(QString::number(frames.size())));
        // One second, not the two that Live ran.
        QVERIFY2(std::abs(totalMs(frames) - 1000) <= 100, qPrintable(QString::number(totalMs(frames))));
        QVERIFY2(m_fx->statusText().startsWith(QStringLiteral("Saved the last")), qPrintable(m_fx->statusText()));
    }

    void quickSaveRepeatsWhileThePortIsOpen() {
        openOnStandIn("RepeatSeconds=1\r\n");
        if (QTest::currentTestFailed())
            return;
        // Two files prove that the save repeats; one could be a single save.
        QTRY_VERIFY_WITH_TIMEOUT(filesIn(folder()).size() >= 2, timeoutMs);
        QVERIFY2(m_fx->statusText().contains(QStringLiteral("so far")), qPrintable(m_fx->statusText()));
        // Without Live each picture of the series is a new capture of the screen.
        const QStringList saves = filesIn(folder());
        QVERIFY(m_heard.filter(QRegularExpression(QStringLiteral("^capture"))).size() >= saves.size());
        // The last name is the newest save. Both sides are converted to one pixel format, so that
        // only the colours are compared.
        QCOMPARE(QImage(QDir(folder()).filePath(saves.last())).convertToFormat(QImage::Format_RGB32),
                 m_vna->Screen().convertToFormat(QImage::Format_RGB32));
        m_fx->child<QPushButton>("openButton")->click(); // closes the port
        const int saved = int(filesIn(folder()).size());
        // Longer than the one-second interval, so a series that was still running would add a file
        // in this time.
        QTest::qWait(1500);
        QCOMPARE(filesIn(folder()).size(), saved);
    }

    // A capture of the series that is cancelled leaves nothing behind: the user's next capture
    // is not quick-saved as if it were the series'.
    void cancelledRepeatSavesNothingLater() {
        openOnStandIn("RepeatSeconds=1\r\n", 8); // a capture takes about 2.5 s
        if (QTest::currentTestFailed())
            return;
        auto* capture = m_fx->child<QPushButton>("captureButton");
        // Nobody has clicked yet, so "Cancel" on the button shows that the series itself has begun
        // a capture.
        QTRY_COMPARE_WITH_TIMEOUT(capture->text(), QStringLiteral("Cancel"), timeoutMs);
        capture->click(); // cancels the series' capture
        // The series must be off before the next capture, or its own next save would put a file in
        // the folder.
        m_fx->child<QSpinBox>("repeatBox")->setValue(0);
        QTRY_COMPARE_WITH_TIMEOUT(capture->text(), QStringLiteral("Get screenshot"), timeoutMs);
        capture->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->statusText().contains(QStringLiteral("bytes")), timeoutMs);
        // Leaves time for a late quick save to show up before the folder is checked.
        QTest::qWait(300);
        QCOMPARE(filesIn(folder()), QStringList{});
    }
};

QTEST_MAIN(TestRecordWindow)
#include "tst_recordwindow.moc"
