// SPDX-License-Identifier: GPL-3.0-or-later
// The SD card's files over the capture session's link, against the stand-in on a
// pseudo-terminal: listing, fetching byte for byte, deleting, the instruments without a card,
// a reply that stops, and a cancelled fetch after which the next capture still works.
#include "capture/capturesession.h"
#include "capture/cardsession.h"
#include "decode/models.h"
#include "fake_instrument.h"
#include "sdcard.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// An upper limit, not a delay: the waiting macros go on as soon as their condition holds.
constexpr int replyTimeoutMs = 20000;

// Takes the first argument of the latest signal. The spy must have recorded one, so the tests wait
// for its count first.
CardFailure failureOf(const QSignalSpy& spy) {
    return qvariant_cast<CardFailure>(spy.last().at(0));
}

// A family without a model of its own falls back to model 0.
int modelOf(StandInFamily family) {
    return standInFamilyInfo(family).model.value_or(0);
}
} // namespace

class TestCardSession : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeInstrument> m_instrument;
    // Declared before m_card, which is built on a reference to this session, so the card session
    // is destroyed first even without cleanup().
    std::unique_ptr<CaptureSession> m_session;
    std::unique_ptr<CardSession> m_card;

    void connectTo(FakeInstrument::Options options, bool identify = true) {
        m_instrument = std::make_unique<FakeInstrument>(options);
        m_instrument->Start();
        m_session->setModel(modelOf(*options.family));
        SerialSettings settings;
        settings.device = m_instrument->DevicePath();
        settings.identify = identify;
        m_session->open(settings);
        QTRY_COMPARE_WITH_TIMEOUT(m_session->state(), CaptureSession::State::Idle, replyTimeoutMs);
    }

    static FakeInstrument::Options family(StandInFamily f) {
        FakeInstrument::Options o;
        o.family = f;
        return o;
    }

private slots:
    // Runs before each test function and each row of its table, so a row starts with new sessions.
    // The type is registered so that a spy can store a CardFailure in a QVariant.
    void init() {
        qRegisterMetaType<CardFailure>();
        m_session = std::make_unique<CaptureSession>();
        m_card = std::make_unique<CardSession>(*m_session);
    }
    // Runs after a failed test too. The card session goes first because it refers to the capture
    // session, and the instrument last, so that the port closes while its other end still exists.
    void cleanup() {
        m_card.reset();
        m_session.reset();
        m_instrument.reset();
    }

    void everyFileByteForByte_data() {
        // The family travels as an int, which Qt Test can store without the enum being declared as
        // a metatype.
        QTest::addColumn<int>("family");
        QTest::newRow("NanoVNA-H 4") << int(StandInFamily::NanoVnaH4);
        QTest::newRow("2.8-inch, 8.3 names") << int(StandInFamily::NanoVnaH);
        QTest::newRow("tinySA Ultra") << int(StandInFamily::TinySaUltra);
        QTest::newRow("NanoVNA-X, its own TIFF") << int(StandInFamily::NanoVnaXH4);
    }
    void everyFileByteForByte() {
        QFETCH(int, family);
        // this-> is needed because the fetched variable hides the helper of the same name.
        connectTo(this->family(StandInFamily(family)));
        const std::vector<SdCard::File>& onCard = m_instrument->Firmware().card()->files();
        QVERIFY(onCard.size() >= 3);

        // The spy is in place before the command goes out, so the signal cannot be missed.
        QSignalSpy listed(m_card.get(), &CardSession::listed);
        m_card->list();
        QTRY_COMPARE_WITH_TIMEOUT(listed.size(), 1, replyTimeoutMs);
        const auto files = qvariant_cast<QVector<CardFile>>(listed.first().at(0));
        // The order has to match as well as the names and sizes, since entries are compared by
        // index.
        QCOMPARE(files.size(), qsizetype(onCard.size()));
        for (qsizetype i = 0; i < files.size(); ++i)
            QCOMPARE(files[i], (CardFile{onCard[size_t(i)].name, onCard[size_t(i)].bytes.size()}));

        QSignalSpy read(m_card.get(), &CardSession::fileRead);
        QSignalSpy failed(m_card.get(), &CardSession::failed);
        QByteArray firstShot;
        for (const CardFile& f : files) {
            read.clear();
            // Any letter case: FatFs looks names up without it.
            m_card->read(f.name.toLower());
            // Waits for either signal, so a failure ends the wait at once instead of running into
            // the timeout. The next line then tells which of the two it was.
            QTRY_COMPARE_WITH_TIMEOUT(read.size() + failed.size(), 1, replyTimeoutMs);
            QCOMPARE(failed.size(), 0);
            QCOMPARE(read.first().at(1).toByteArray(), m_instrument->Firmware().card()->find(f.name)->bytes);
            if (firstShot.isEmpty())
                firstShot = read.first().at(1).toByteArray();
        }
        // The firmware's screenshot is a BMP the picture reader takes as the screen it showed.
        const QImage shot = QImage::fromData(firstShot, "BMP");
        QCOMPARE(shot.size(), m_instrument->Screen().size());
        // Both pictures are brought to one format first, because images of different formats do
        // not compare equal.
        QCOMPARE(shot.convertToFormat(QImage::Format_RGB32),
                 m_instrument->Screen().convertToFormat(QImage::Format_RGB32));
    }

    void deletedFileIsGone() {
        connectTo(family(StandInFamily::NanoVnaH4));
        // A copy rather than a reference: the entry it comes from is gone after the deletion, and
        // the name is needed again.
        const QString name = m_instrument->Firmware().card()->files().front().name;
        QSignalSpy removed(m_card.get(), &CardSession::removed);
        QSignalSpy failed(m_card.get(), &CardSession::failed);
        m_card->remove(name);
        QTRY_COMPARE_WITH_TIMEOUT(removed.size(), 1, replyTimeoutMs);
        QVERIFY(!m_instrument->Firmware().card()->find(name));
        m_card->remove(name); // again: NanoVNA-D says "err"
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, replyTimeoutMs);
        QCOMPARE(failureOf(failed).reason, CardFailure::Reason::Refused);
    }

    void withoutCardOrFile_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<bool>("noCard");
        QTest::addColumn<QString>("readName"); // empty: a list
        QTest::addColumn<int>("reason");
        using R = CardFailure::Reason;
        QTest::newRow("basic tinySA, list")
            << int(StandInFamily::TinySa) << false << "" << int(R::NotSupported);
        QTest::newRow("basic tinySA, read")
            << int(StandInFamily::TinySa) << false << "a.bmp" << int(R::NotSupported);
        QTest::newRow("H4, empty slot") << int(StandInFamily::NanoVnaH4) << true << "" << int(R::NoCard);
        QTest::newRow("Ultra, empty slot, read")
            << int(StandInFamily::TinySaUltra) << true << "a.bmp" << int(R::NoCard);
        QTest::newRow("H4, no such file")
            << int(StandInFamily::NanoVnaH4) << false << "nothere.bmp" << int(R::NoFile);
        QTest::newRow("Ultra, no such file")
            << int(StandInFamily::TinySaUltra) << false << "nothere.bmp" << int(R::NoFile);
    }
    void withoutCardOrFile() {
        QFETCH(int, family);
        QFETCH(bool, noCard);
        QFETCH(QString, readName);
        QFETCH(int, reason);
        FakeInstrument::Options o = this->family(StandInFamily(family));
        // An empty slot is a different case from a family without card commands: the first answers
        // "no card", the second does not know the command.
        o.noCard = noCard;
        connectTo(o);
        QSignalSpy failed(m_card.get(), &CardSession::failed);
        if (readName.isEmpty())
            m_card->list();
        else
            m_card->read(readName);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, replyTimeoutMs);
        QCOMPARE(int(failureOf(failed).reason), reason);
        QVERIFY(!cardFailureText(failureOf(failed)).isEmpty());
        // The link is back: a capture works.
        QSignalSpy frames(m_session.get(), &CaptureSession::frameReady);
        m_session->requestCapture();
        QTRY_COMPARE_WITH_TIMEOUT(frames.size(), 1, replyTimeoutMs);
    }

    // What the shell would cut or split never goes out.
    void namesTheShellCannotCarry() {
        connectTo(family(StandInFamily::TinySaUltra));
        QStringList heard;
        // Connected after connectTo(), so the lines exchanged while the port was opened are not
        // recorded.
        connect(m_instrument.get(), &FakeInstrument::LineReceived, this,
                [&](const QString& l) { heard << l; });
        QSignalSpy failed(m_card.get(), &CardSession::failed);
        // The first name has 44 characters: with "sd_delete" and a blank that makes 54, too long
        // for tinySA's line. The second would be split at its blank, and the third could match
        // more than one file.
        for (const QString& name : {QString(40, u'a') + QStringLiteral(".bmp"),
                                    QStringLiteral("my trace.csv"), QStringLiteral("*.bmp")}) {
            failed.clear();
            m_card->remove(name);
            QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, replyTimeoutMs);
            QCOMPARE(failureOf(failed).reason, CardFailure::Reason::UnsendableName);
            QVERIFY(cardFailureText(failureOf(failed)).contains(name));
        }
        // That nothing was sent cannot be waited for, so a line sent by mistake gets 50 ms to show
        // up.
        QTest::qWait(50);
        QVERIFY2(heard.isEmpty(), qPrintable(heard.join(u'|')));
        QCOMPARE(m_instrument->Firmware().card()->files().size(), size_t(3));
    }

    void replyThatStopsIsShort() {
        FakeInstrument::Options o = family(StandInFamily::NanoVnaH4);
        o.stallAfter = 5000; // the echo, the length and some of the file
        connectTo(o, false);
        QSignalSpy failed(m_card.get(), &CardSession::failed);
        const SdCard::File& file = m_instrument->Firmware().card()->files().front();
        m_card->read(file.name);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, replyTimeoutMs);
        const CardFailure f = failureOf(failed);
        QCOMPARE(f.reason, CardFailure::Reason::Short);
        // The expected size is known although the file is not whole, because the length comes
        // ahead of the data.
        QCOMPARE(f.expected, file.bytes.size());
        // The 5000 bytes also cover the echo and the length, which are not counted as received, so
        // the count must stay below 5000.
        QVERIFY2(f.received > 0 && f.received < 5000, qPrintable(QString::number(f.received)));
    }

    void pulledCableOrClosedPort_data() {
        QTest::addColumn<bool>("pulled");
        QTest::newRow("cable pulled") << true;
        QTest::newRow("port closed by the user") << false;
    }
    void pulledCableOrClosedPort() {
        QFETCH(bool, pulled);
        FakeInstrument::Options o = family(StandInFamily::TinySaUltra);
        // Slowed down so that the interruption falls within the transfer; at full speed the file
        // could be through before it.
        o.byteRate = 200000;
        connectTo(o);
        QSignalSpy progress(m_card.get(), &CardSession::progress);
        QSignalSpy failed(m_card.get(), &CardSession::failed);
        m_card->read(m_instrument->Firmware().card()->files().front().name);
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty(), replyTimeoutMs);
        if (pulled)
            m_instrument->Hangup();
        else
            m_session->close();
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, replyTimeoutMs);
        // The user closing the port and the line being lost both end the fetch, but they are
        // reported with different reasons.
        QCOMPARE(failureOf(failed).reason,
                 pulled ? CardFailure::Reason::Disconnected : CardFailure::Reason::PortNotOpen);
        QVERIFY(!m_card->isBusy());
        // Gives a second failure signal time to appear before the count is checked again.
        QTest::qWait(50);
        QCOMPARE(failed.size(), 1); // told once
    }

    // A length that does not fit the bytes: too short a length leaves bytes before the prompt,
    // too long a one ends in silence. Either is told, and the next capture still works.
    void lengthThatLies_data() {
        QTest::addColumn<int>("lengthError");
        QTest::addColumn<int>("reason");
        // With a length 100 bytes too small, file bytes stand where the prompt is due. With one
        // 100 too large, the prompt's four bytes are taken as data, 96 are still missing and
        // silence ends the read.
        QTest::newRow("announced 100 bytes short") << -100 << int(CardFailure::Reason::OverLong);
        QTest::newRow("announced 100 bytes long") << 100 << int(CardFailure::Reason::Short);
    }
    void lengthThatLies() {
        QFETCH(int, lengthError);
        QFETCH(int, reason);
        FakeInstrument::Options o = family(StandInFamily::NanoVnaH4);
        o.cardLengthError = lengthError;
        connectTo(o);
        QSignalSpy failed(m_card.get(), &CardSession::failed);
        const SdCard::File& file = m_instrument->Firmware().card()->files().front();
        m_card->read(file.name);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, replyTimeoutMs);
        QCOMPARE(int(failureOf(failed).reason), reason);
        // The failure carries the length the instrument announced, not the true size of the file.
        QCOMPARE(failureOf(failed).expected, file.bytes.size() + lengthError);
        QSignalSpy frames(m_session.get(), &CaptureSession::frameReady);
        QSignalSpy problems(m_session.get(), &CaptureSession::problem);
        m_session->requestCapture();
        QTRY_COMPARE_WITH_TIMEOUT(frames.size() + problems.size(), 1, replyTimeoutMs);
        QCOMPARE(problems.size(), 0);
    }

    // A capture asked for during a fetch waits for the file, then comes whole.
    void captureWaitsForTheFetch() {
        FakeInstrument::Options o = family(StandInFamily::NanoVnaH4);
        o.byteRate = 400000;
        connectTo(o);
        QSignalSpy read(m_card.get(), &CardSession::fileRead);
        QSignalSpy frames(m_session.get(), &CaptureSession::frameReady);
        QSignalSpy problems(m_session.get(), &CaptureSession::problem);
        const SdCard::File& file = m_instrument->Firmware().card()->files().front();
        m_card->read(file.name);
        // Waits until the card session holds the link. A capture requested earlier could go first,
        // and the test would not show the waiting.
        QTRY_VERIFY_WITH_TIMEOUT(m_session->isLent(), replyTimeoutMs);
        m_session->requestCapture();
        QTRY_COMPARE_WITH_TIMEOUT(frames.size(), 1, replyTimeoutMs);
        // The file is already complete when the frame arrives, which shows that the capture came
        // after it and did not cut in.
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().at(1).toByteArray(), file.bytes);
        QCOMPARE(problems.size(), 0);
        QCOMPARE(qvariant_cast<QImage>(frames.first().at(0)).convertToFormat(QImage::Format_RGB32),
                 m_instrument->Screen().convertToFormat(QImage::Format_RGB32));
    }

    void cancelledFetchLeavesTheLinkUsable() {
        FakeInstrument::Options o = family(StandInFamily::NanoVnaH4);
        o.byteRate = 200000; // the file takes about 1.5 s
        connectTo(o);
        QSignalSpy progress(m_card.get(), &CardSession::progress);
        QSignalSpy cancelled(m_card.get(), &CardSession::cancelled);
        QSignalSpy read(m_card.get(), &CardSession::fileRead);
        QSignalSpy failed(m_card.get(), &CardSession::failed);
        m_card->read(m_instrument->Firmware().card()->files().front().name);
        // 30000 bytes take about 0.15 s at this rate, so the cancel comes early in the file with
        // most of it still to be sent.
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(0).toLongLong() > 30000,
                                 replyTimeoutMs);
        QCOMPARE(progress.last().at(1).toLongLong(),
                 m_instrument->Firmware().card()->files().front().bytes.size());
        // Cancelling is not immediate: isCancelling() holds until the signal comes, as the
        // instrument goes on sending the file.
        m_card->cancel();
        QVERIFY(m_card->isCancelling());
        QTRY_COMPARE_WITH_TIMEOUT(cancelled.size(), 1, replyTimeoutMs);
        // A cancelled fetch counts neither as read nor as failed; cancelled() is its one outcome.
        QCOMPARE(read.size() + failed.size(), 0);
        QSignalSpy frames(m_session.get(), &CaptureSession::frameReady);
        QSignalSpy problems(m_session.get(), &CaptureSession::problem);
        m_session->requestCapture();
        // Bytes of the abandoned file must not end up in the next capture, which is why the
        // picture is compared as well.
        QTRY_COMPARE_WITH_TIMEOUT(frames.size() + problems.size(), 1, replyTimeoutMs);
        QCOMPARE(problems.size(), 0);
        QCOMPARE(qvariant_cast<QImage>(frames.first().at(0)).convertToFormat(QImage::Format_RGB32),
                 m_instrument->Screen().convertToFormat(QImage::Format_RGB32));
    }

    void liveKeepsTheLink() {
        connectTo(family(StandInFamily::NanoVnaH4));
        QSignalSpy started(m_session.get(), &CaptureSession::liveStarted);
        m_session->startLive();
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, replyTimeoutMs);
        QSignalSpy failed(m_card.get(), &CardSession::failed);
        m_card->list();
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, replyTimeoutMs);
        // A single capture may wait for a fetch, but live mode holds the link for as long as it
        // runs. The command is therefore turned down with Busy instead of being queued, and live
        // mode goes on.
        QCOMPARE(failureOf(failed).reason, CardFailure::Reason::Busy);
        QVERIFY(m_session->isLive());
    }
};

// An application object is needed here: the sessions report through signals, and the waiting
// macros run the event loop that delivers them.
QTEST_MAIN(TestCardSession)
#include "tst_cardsession.moc"
