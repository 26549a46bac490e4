// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/cardfile.h"
#include "capture/cardreply.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class CaptureSession;

// Why a card command gave no result: what happened, with its facts; each front end words the
// advice.
struct CardFailure {
    enum class Reason {
        NoCard,
        NoFile,
        NotSupported, // an instrument without card commands (a basic tinySA)
        Refused,      // the instrument's own words are in `detail`
        Short,        // `received` of `expected` bytes, then silence
        OverLong,     // other bytes than the prompt after `expected` bytes
        NoAnswer,
        Garbled,
        PortNotOpen,
        Busy,           // a capture or Live has the link
        UnsendableName, // the shell cannot carry this name; `detail` says why
        Disconnected,
    };
    Reason reason = Reason::NoAnswer;
    QString name = {}; // the file, where one was named
    qint64 received = 0;
    qint64 expected = 0;
    QString detail = {};
};
Q_DECLARE_METATYPE(CardFailure)

// The facts of a failure in a sentence or two, without advice.
QString cardFailureText(const CardFailure& failure);

// Lists, fetches and deletes the files on the instrument's SD card over the link the capture
// session owns: it borrows the link while no capture or Live runs and gives it back after each
// command. One command at a time; each ends in exactly one of listed, fileRead, removed, failed
// or cancelled, once the link is back.
class CardSession : public QObject {
    Q_OBJECT
public:
    explicit CardSession(CaptureSession& capture, QObject* parent = nullptr);
    ~CardSession() override;

    void list();
    void read(const QString& name);
    void remove(const QString& name);
    // Gives the command up. The instrument sends the rest of a file regardless: that is read and
    // dropped (bounded in time) so the next command or capture starts on a quiet line.
    void cancel();
    bool isBusy() const { return m_step != Step::Idle; }
    bool isCancelling() const { return m_step == Step::Draining; }

    // Silence after which a reply counts as stalled.
    static constexpr int stallMs = 3000;
    // After a cancel: silence that counts as the end of what was still coming.
    static constexpr int drainQuietMs = 400;
    // How long to wait for the capture session to finish identifying or quieting.
    static constexpr int lendWaitMs = 15000;

signals:
    void listed(const QVector<CardFile>& files);
    void fileRead(const QString& name, const QByteArray& bytes);
    void removed(const QString& name);
    // Bytes of the file so far, and its length (0 before it is known).
    void progress(qint64 received, qint64 total);
    void failed(const CardFailure& failure);
    void cancelled();

private:
    enum class Step { Idle, WaitingForLink, Running, Draining };

    void begin(CardReply::Command command, const QString& name);
    void tryLend();
    void onReadyRead();
    void onStall();
    void onLinkGone(CardFailure::Reason reason);
    void finish();
    void giveBack();
    void report(const CardFailure& failure);
    CardFailure failureOfReply() const;

    CaptureSession& m_capture;
    CardReply m_reply;
    QString m_name;
    Step m_step = Step::Idle;
    bool m_captureGone = false;
    QTimer m_stallTimer;
    QTimer m_lendTimer;
    QTimer m_drainLimit;
    QElapsedTimer m_waitingFor;
    QElapsedTimer m_clock;
};
