// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/cardsession.h"

#include "capture/capturesession.h"
#include "decode/models.h"

#include <QLocale>

// Runs one SD card command at a time over a link that belongs to the capture session, and puts its
// failures into words. A command goes from Idle to WaitingForLink, then to Running once the link
// is lent. A cancel or an over-long reply takes it through Draining first, and then back to Idle.
// Incoming bytes go to m_reply, and its result, a timer or the loss of the link ends the command.
// The step is Idle again before a final signal goes out, so a slot may start the next command at
// once.
QString cardFailureText(const CardFailure& failure) {
    using R = CardFailure::Reason;
    const QLocale locale;
    // Carries its own leading space and quotes, so the sentences below read the same with or
    // without a name.
    const QString file = failure.name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(failure.name);
    const QString says =
        failure.detail.isEmpty() ? QString() : QStringLiteral(" (it says \"%1\")").arg(failure.detail);
    switch (failure.reason) {
    case R::NoCard:
        return QStringLiteral("The instrument has no SD card in its slot%1.").arg(says);
    case R::NoFile:
        // One arg() call replaces both places in a single pass, so a "%2" inside a file name is
        // not taken for a placeholder.
        return QStringLiteral("The SD card has no file%1%2.").arg(file, says);
    case R::NotSupported:
        return QStringLiteral(
            "This instrument has no SD card commands: NanoVNA-D/-H, NanoVNA-X and the tinySA "
            "Ultra have them, a basic tinySA has no card slot.");
    case R::Refused:
        return QStringLiteral("The instrument refused%1: \"%2\".").arg(file, failure.detail);
    case R::Short:
        // failureOfReply() turns an unknown length (-1) into 0, and then there is no byte count to
        // quote.
        if (failure.expected <= 0)
            return QStringLiteral("The instrument's answer%1 stopped part-way.")
                .arg(file.isEmpty() ? QString() : QStringLiteral(" for") + file);
        return QStringLiteral("The file%1 stopped after %2 of %3 bytes.")
            .arg(file, locale.toString(failure.received), locale.toString(failure.expected));
    case R::OverLong:
        return QStringLiteral("The reply%1 does not end where its length (%2 bytes) says: more came.")
            .arg(file.isEmpty() ? QString() : QStringLiteral(" for") + file,
                 locale.toString(failure.expected));
    case R::NoAnswer:
        return QStringLiteral("The instrument did not answer.");
    case R::Garbled:
        return failure.detail.isEmpty()
                   ? QStringLiteral("The instrument's answer is not a reply to the SD card command.")
                   : QStringLiteral("The instrument's answer is not a reply to the SD card command: \"%1\".")
                         .arg(failure.detail);
    case R::PortNotOpen:
        return QStringLiteral("The port is not open.");
    case R::Busy:
        return QStringLiteral("A capture or Live is using the link.");
    case R::Disconnected:
        return QStringLiteral("The instrument went away.");
    case R::UnsendableName:
        return failure.detail;
    }
    return {};
}

CardSession::CardSession(CaptureSession& capture, QObject* parent) : QObject(parent), m_capture(capture) {
    m_stallTimer.setSingleShot(true);
    connect(&m_stallTimer, &QTimer::timeout, this, &CardSession::onStall);
    m_lendTimer.setInterval(50);
    connect(&m_lendTimer, &QTimer::timeout, this, &CardSession::tryLend);
    m_drainLimit.setSingleShot(true);
    connect(&m_drainLimit, &QTimer::timeout, this, &CardSession::finish);
    // A window may destroy its session before the children that use it.
    connect(&capture, &QObject::destroyed, this, [this] {
        // m_capture dangles from here on. The flag keeps the destructor and giveBack() from
        // calling returnLink() on it, and the Idle step makes tryLend() and onStall() return at
        // their first test.
        m_captureGone = true;
        m_step = Step::Idle;
    });
    connect(&capture.link(), &SerialLink::readyRead, this, &CardSession::onReadyRead);
    connect(&capture.link(), &SerialLink::disconnected, this,
            [this] { onLinkGone(CardFailure::Reason::Disconnected); });
    // A pulled cable closes the link and then says so: only a close that is not followed at once
    // by that is the user's.
    connect(&capture.link(), &SerialLink::closed, this, [this] {
        // The zero timer lets a disconnected signal that follows at once get in first. It sets the
        // step to Idle, so this later call then does nothing.
        QTimer::singleShot(0, this, [this] { onLinkGone(CardFailure::Reason::PortNotOpen); });
    });
}

CardSession::~CardSession() {
    // Only these two steps hold the link; in WaitingForLink it has not been lent yet.
    if (!m_captureGone && (m_step == Step::Running || m_step == Step::Draining))
        m_capture.returnLink();
}

void CardSession::list() {
    begin(CardReply::Command::List, QString());
}

void CardSession::read(const QString& name) {
    begin(CardReply::Command::Read, name);
}

void CardSession::remove(const QString& name) {
    begin(CardReply::Command::Delete, name);
}

// A call while another command runs is dropped without a signal. The name is encoded here but
// checked only in tryLend(), before anything is sent.
void CardSession::begin(CardReply::Command command, const QString& name) {
    if (m_step != Step::Idle)
        return;
    m_name = name;
    m_reply.start(command, name.toLatin1());
    m_step = Step::WaitingForLink;
    m_waitingFor.start();
    // Results always come from the event loop, never from inside the call.
    m_lendTimer.start();
}

// Runs every 50 ms until the link is lent or the wait ends in a failure.
void CardSession::tryLend() {
    if (m_step != Step::WaitingForLink)
        return;
    if (!m_capture.isOpen()) {
        report({CardFailure::Reason::PortNotOpen, m_name});
        return;
    }
    if (!m_capture.lendLink()) {
        using S = CaptureSession::State;
        const S state = m_capture.state();
        // Opening, identifying and quieting end by themselves; a capture or Live must be ended.
        const bool passing = state == S::Draining || state == S::Identifying || state == S::Quieting;
        // A running capture or Live gives Busy at the first tick. A session still identifying is
        // asked again at each tick until more than 15000 ms have passed since begin().
        if (!passing || m_capture.isCapturing() || m_capture.isLive() || m_waitingFor.elapsed() > lendWaitMs)
            report({CardFailure::Reason::Busy, m_name});
        return;
    }
    m_lendTimer.stop();
    // Must come before the checks below: their report() calls giveBack(), which returns the link
    // only from Running or Draining.
    m_step = Step::Running;
    // A binary-protocol device would take the text for commands and be left halfway through one.
    if (m_capture.identity().family == InstrumentFamily::V2 ||
        modelAt(m_capture.model()).protocol == WireProtocol::V2Binary) {
        report({CardFailure::Reason::NotSupported, m_name});
        return;
    }
    if (const QString problem =
            m_name.isEmpty() ? QString()
                             : CardFiles::nameProblem(m_name, qstrlen(cardCommandWord(m_reply.command())),
                                                      CardFiles::lineLimit(m_capture.identity().family));
        !problem.isEmpty()) {
        report({CardFailure::Reason::UnsendableName, m_name, 0, 0, problem});
        return;
    }
    SerialLink& link = m_capture.link();
    // Old input has to go before the request is written, or it would be parsed as the start of the
    // reply.
    link.discardInput();
    link.write(m_reply.request());
    m_clock.start();
    m_stallTimer.start(stallMs);
}

// The capture session's own traffic raises the same signal, so bytes are left alone unless this
// session holds the link.
void CardSession::onReadyRead() {
    if (m_step != Step::Running && m_step != Step::Draining)
        return;
    const QByteArray bytes = m_capture.link().readAll();
    if (bytes.isEmpty())
        return;
    // Bytes are parsed while draining too: after a cancel, the parser's count is what finds the
    // end of the file.
    const CardReply::Result result = m_reply.append(bytes);
    if (m_step == Step::Running && m_reply.command() == CardReply::Command::Read)
        emit progress(m_reply.received(), std::max<qint64>(0, m_reply.expected()));
    if (result == CardReply::Result::Waiting) {
        m_stallTimer.start(m_step == Step::Draining ? drainQuietMs : stallMs);
        return;
    }
    if (result == CardReply::Result::Failed && m_reply.problem() == CardReply::Problem::OverLong) {
        // The rest of whatever this is must not meet the next command.
        m_step = Step::Draining;
        // Once the line is quiet, onStall() calls finish(), which sees OverLong and reports a
        // failure, not a cancel.
        m_stallTimer.start(drainQuietMs);
        m_drainLimit.start(5000);
        return;
    }
    finish();
}

void CardSession::onStall() {
    if (m_step == Step::Draining) {
        finish();
        return;
    }
    if (m_step != Step::Running)
        return;
    // Makes the reply final before finish() reads it. Otherwise the problem would still be None,
    // and plain silence would be reported as Garbled.
    m_reply.stalled();
    finish();
}

// While waiting for the link nothing has been sent, so cancelled() is emitted inside the call.
// From Running it follows later, when the drain ends or the link goes.
void CardSession::cancel() {
    switch (m_step) {
    case Step::Idle:
    case Step::Draining:
        return;
    case Step::WaitingForLink:
        m_lendTimer.stop();
        m_step = Step::Idle;
        emit cancelled();
        return;
    case Step::Running:
        break;
    }
    m_reply.discardData();
    m_step = Step::Draining;
    // What is still coming, at the rate it came so far; twice that, and a second, at most.
    qint64 limitMs = 2000;
    const qint64 left = m_reply.expected() >= 0 ? m_reply.expected() - m_reply.received() : 0;
    // With 100000 of 300000 bytes received after 5000 ms, 200000 are left: 2 * 200000 * 5000 /
    // 100000 adds 20000, giving 22000 ms. Without a known rest the limit stays at 2000. The test
    // also keeps the division from dividing by zero.
    if (m_reply.received() > 0 && left > 0)
        limitMs += 2 * left * std::max<qint64>(1, m_clock.elapsed()) / m_reply.received();
    // The stall timer starts again with each chunk that leaves the reply waiting; this one does
    // not, so a slow trickle cannot hold the link for long.
    m_drainLimit.start(int(std::min<qint64>(limitMs, 120000)));
    m_stallTimer.start(drainQuietMs);
}

void CardSession::onLinkGone(CardFailure::Reason reason) {
    if (m_step == Step::Idle)
        return;
    m_lendTimer.stop();
    m_stallTimer.stop();
    m_drainLimit.stop();
    // Draining has two causes, and only the reply's problem tells a cancel from an over-long
    // reply.
    const bool cancelling = m_step == Step::Draining && m_reply.problem() != CardReply::Problem::OverLong;
    m_step = Step::Idle;
    if (cancelling)
        emit cancelled();
    else
        emit failed({reason, m_name});
}

void CardSession::giveBack() {
    m_stallTimer.stop();
    m_drainLimit.stop();
    m_lendTimer.stop();
    // Read before the step is overwritten, since the step is the only record that the link was
    // lent.
    const bool lent = m_step == Step::Running || m_step == Step::Draining;
    m_step = Step::Idle;
    if (lent && !m_captureGone)
        m_capture.returnLink();
}

void CardSession::finish() {
    // Has to be worked out before giveBack() sets the step to Idle. A file that completes during
    // the drain still counts as cancelled, because its bytes were dropped.
    const bool cancelled = m_step == Step::Draining && m_reply.problem() != CardReply::Problem::OverLong;
    giveBack();
    if (cancelled) {
        // The local variable hides the signal of the same name, hence "this->".
        emit this->cancelled();
        return;
    }
    if (m_reply.result() != CardReply::Result::Done) {
        emit failed(failureOfReply());
        return;
    }
    switch (m_reply.command()) {
    case CardReply::Command::List:
        emit listed(m_reply.files());
        break;
    case CardReply::Command::Read:
        // Moves the bytes out, so the session does not hold on to a large file after the signal.
        emit fileRead(m_name, m_reply.takeData());
        break;
    case CardReply::Command::Delete:
        emit removed(m_name);
        break;
    }
}

void CardSession::report(const CardFailure& failure) {
    giveBack();
    emit failed(failure);
}

CardFailure CardSession::failureOfReply() const {
    using P = CardReply::Problem;
    using R = CardFailure::Reason;
    // Starts as Garbled, so the None and Garbled cases below have nothing to set.
    CardFailure f{R::Garbled, m_name, m_reply.received(), std::max<qint64>(0, m_reply.expected()),
                  m_reply.instrumentText()};
    switch (m_reply.problem()) {
    case P::NoCard:
        f.reason = R::NoCard;
        break;
    case P::NoFile:
        f.reason = R::NoFile;
        break;
    case P::NotSupported:
        f.reason = R::NotSupported;
        break;
    case P::Refused:
        f.reason = R::Refused;
        break;
    case P::Short:
        f.reason = R::Short;
        break;
    case P::OverLong:
        f.reason = R::OverLong;
        break;
    case P::NoAnswer:
        f.reason = R::NoAnswer;
        break;
    case P::None:
    case P::Garbled:
        break;
    }
    return f;
}
