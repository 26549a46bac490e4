// SPDX-License-Identifier: GPL-3.0-or-later
// Touch that the instrument feels: the stand-in reads the touch as a tinySA does, as a level
// when its UI loop comes round a few tenths of a second later, so a touch lifted sooner is lost.
#include "capture/capturesession.h"
#include "fake_instrument.h"
#include "standinfamily.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

namespace {
constexpr int timeoutMs = 20000;
// Lines are timed where they arrive, so a busy event loop may shorten a gap a little.
constexpr int slackMs = 100;
} // namespace

class TestLiveTouch : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeInstrument> m_vna;
    std::unique_ptr<CaptureSession> m_session;
    QElapsedTimer m_clock;
    QList<QPair<qint64, QString>> m_heard; // when each line arrived

    void goLive() {
        FakeInstrument::Options options;
        options.family = StandInFamily::TinySa;
        options.liveIntervalMs = 200;
        m_vna = std::make_unique<FakeInstrument>(options);
        m_vna->Start();
        connect(m_vna.get(), &FakeInstrument::LineReceived, this,
                [this](const QString& l) { m_heard.append({m_clock.elapsed(), l}); });
        m_session->setModel(*standInFamilyInfo(StandInFamily::TinySa).model);
        SerialSettings settings;
        settings.device = m_vna->DevicePath();
        m_session->open(settings);
        QSignalSpy started(m_session.get(), &CaptureSession::liveStarted);
        m_session->startLive();
        QVERIFY(started.wait(timeoutMs));
        QTRY_VERIFY_WITH_TIMEOUT(m_session->livePushes(), timeoutMs);
    }
    LiveMirror& live() { return m_session->live(); }
    // Milliseconds between the first line starting with `first` and the next one starting
    // with `second`; -1 when either is missing.
    qint64 gap(const QString& first, const QString& second) const {
        for (qsizetype i = 0; i < m_heard.size(); ++i) {
            if (!m_heard[i].second.startsWith(first))
                continue;
            for (qsizetype j = i + 1; j < m_heard.size(); ++j)
                if (m_heard[j].second.startsWith(second))
                    return m_heard[j].first - m_heard[i].first;
            return -1;
        }
        return -1;
    }

private slots:
    void init() {
        m_heard.clear();
        m_clock.start();
        m_session = std::make_unique<CaptureSession>();
    }
    void cleanup() {
        m_session.reset();
        m_vna.reset();
    }

    // A click as brisk as a mouse allows is felt; the same touch and release sent back to
    // back, as before, are not.
    void briskClickIsFelt() {
        goLive();
        if (QTest::currentTestFailed())
            return;
        QSignalSpy felt(m_vna.get(), &FakeInstrument::TouchFelt);
        m_session->link().write("touch 30 40\rrelease 30 40\r");
        QVERIFY(!felt.wait(1000));

        live().press({120, 90});
        live().release({120, 90});
        QVERIFY(felt.wait(timeoutMs));
        QCOMPARE(felt.count(), 1);
        QCOMPARE(felt[0][0].toPoint(), QPoint(120, 90));
        QCOMPARE(felt[0][2].toBool(), false);
        const qint64 held = gap(QStringLiteral("touch 120 90"), QStringLiteral("release"));
        QVERIFY2(held >= LiveMirror::defaultTapHoldMs - slackMs, qPrintable(QString::number(held)));
    }

    // The right button holds the touch a second: the firmware's long press.
    void rightButtonIsALongPress() {
        goLive();
        if (QTest::currentTestFailed())
            return;
        QSignalSpy felt(m_vna.get(), &FakeInstrument::TouchFelt);
        live().press({60, 60}, true);
        live().release({60, 60}); // another button's release does not lift it
        live().release({60, 60}, true);
        QVERIFY(felt.wait(timeoutMs));
        QCOMPARE(felt[0][2].toBool(), true);
        QVERIFY(gap(QStringLiteral("touch 60 60"), QStringLiteral("release")) >= LiveMirror::longPressMs - slackMs);
    }

    // A drag sends its moves as they come; the hold only delays the release, and a second
    // tap waits for the first to be felt.
    void dragKeepsItsMovesAndTapsQueue() {
        goLive();
        if (QTest::currentTestFailed())
            return;
        QSignalSpy felt(m_vna.get(), &FakeInstrument::TouchFelt);
        live().setTapHoldMs(600);
        live().press({10, 100});
        for (int x = 20; x <= 200; x += 10) {
            QTest::qWait(40);
            live().moveTo({x, 100});
        }
        live().release({200, 100});
        live().press({250, 50});
        live().release({250, 50});
        QTRY_COMPARE_WITH_TIMEOUT(felt.count(), 2, timeoutMs);
        // Felt where the finger was when the UI looked: somewhere on the drag.
        QCOMPARE(felt[0][0].toPoint().y(), 100);
        QCOMPARE(felt[1][0].toPoint(), QPoint(250, 50));
        QStringList moves;
        for (const auto& line : m_heard)
            if (line.second.startsWith(QLatin1String("touch")) && line.second.endsWith(QLatin1String(" 100")))
                moves << line.second;
        QVERIFY2(moves.size() >= 5, qPrintable(moves.join('|')));
        QCOMPARE(moves.last(), QStringLiteral("touch 200 100"));
        QVERIFY(gap(QStringLiteral("touch 10 100"), QStringLiteral("release 200 100")) >= 600 - slackMs);
        QVERIFY(gap(QStringLiteral("touch 250 50"), QStringLiteral("release 250 50")) >= 600 - slackMs);
    }
};

QTEST_MAIN(TestLiveTouch)
#include "tst_livetouch.moc"
