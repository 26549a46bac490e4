// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_instrument.h"

#include "capture/shellwords.h"

#include "decode/types.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Plays an instrument behind a pseudo-terminal. Bytes from the program reach OnReadable, the
// firmware object turns them into output, Queue stores that output with its delays, and Pump
// writes it at the configured pace. Live and touch timers add output through the same queue. Pump
// resumes from a timer, from the write notifier or from the next Queue, and m_readyNs holds the
// earliest time for the next write. Start must run before MakeLink, which needs the slave path. A
// negative m_master marks a closed line.
FirmwareSetup SetupFrom(const FakeInstrument::Options& o) {
    FirmwareSetup s;
    s.family = o.family.value_or(standInFamilyForModel(o.model));
    s.version = o.firmwareVersion;
    s.infoLines = o.infoLines;
    s.rowReadbackMs = o.rowReadbackMs;
    s.stalePrompt = o.stalePrompt;
    s.noScreenDump = o.noScreenDump;
    s.noCard = o.noCard;
    s.cardLengthError = o.cardLengthError;
    s.touchReadMs = o.touchReadMs;
    return s;
}

// Throws PanelError when the picture cannot be read. A picture of another size is stretched to the
// exact frame of the family, ignoring its proportions; the fast mode picks existing pixels and
// blends no new colours.
InstrumentScreen LoadScreen(const FakeInstrument::Options& o) {
    const StandInFamilyInfo& family = standInFamilyInfo(SetupFrom(o).family);
    const QSize size(family.frame.width, family.frame.height);
    QImage img(o.pngPath);
    if (img.isNull())
        throw PanelError(QStringLiteral("Cannot read the picture %1").arg(o.pngPath));
    if (img.size() != size)
        img = img.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return InstrumentScreen(img);
}

// Live steps wait while this much is still unsent, so a slow link is not buried in pushes.
constexpr qint64 liveBacklog = 16 * 1024;
// A timer that fires late may catch up this much at once, and no more.
constexpr qint64 lateSlackNs = 5'000'000;
} // namespace

// The firmware is built in the initialiser list, so an unreadable picture makes the constructor
// itself throw. The seed is used only when no picture is given.
FakeInstrument::FakeInstrument(const Options& options, QObject* parent)
    : QObject(parent), m_options(options),
      m_firmware(options.pngPath.isEmpty() ? InstrumentFirmware(SetupFrom(options), options.seed)
                                           : InstrumentFirmware(SetupFrom(options), LoadScreen(options))) {
    m_paceTimer = new QTimer(this);
    m_paceTimer->setSingleShot(true);
    m_paceTimer->setTimerType(Qt::PreciseTimer);
    connect(m_paceTimer, &QTimer::timeout, this, &FakeInstrument::Pump);
    m_liveTimer = new QTimer(this);
    // An interval of 0 would fire on every pass of the event loop, so 1 ms is the minimum.
    m_liveTimer->setInterval(qMax(1, options.liveIntervalMs));
    connect(m_liveTimer, &QTimer::timeout, this, &FakeInstrument::OnLiveTick);
    m_touchTimer = new QTimer(this);
    m_touchTimer->setSingleShot(true);
    m_touchTimer->setTimerType(Qt::PreciseTimer);
    connect(m_touchTimer, &QTimer::timeout, this, &FakeInstrument::OnTouchPass);
    m_clock.start();
}

FakeInstrument::~FakeInstrument() {
    Hangup();
    if (!m_linkPath.isEmpty())
        QFile::remove(m_linkPath);
}

void FakeInstrument::Start() {
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        throw PanelError(QStringLiteral("Cannot open a pseudo-terminal: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno))));
    m_slavePath = QString::fromLocal8Bit(name);
    // Raw mode turns off echo and line-end translation in the terminal, either of which would
    // alter binary data on its way through.
    termios tio{};
    ::tcgetattr(m_slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_slave, TCSANOW, &tio);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // A program the tests start must not inherit the instrument's ends: a hangup would then
    // never reach it.
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    // The slave end stays open here too: without it the master reads EIO and polls as
    // readable for ever whenever the program has the port closed.
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &FakeInstrument::OnReadable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    // A terminal with room in its buffer is always ready for writing, so an enabled notifier would
    // fire without pause. Pump enables it only after a write found the buffer full.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &FakeInstrument::Pump);
}

// Replaces whatever file or link is at the path. m_linkPath is set only after success, so the
// destructor removes nothing that was not made here.
void FakeInstrument::MakeLink(const QString& linkPath) {
    QFile::remove(linkPath);
    if (!QFile::link(m_slavePath, linkPath))
        throw PanelError(QStringLiteral("Cannot make the link %1").arg(linkPath));
    m_linkPath = linkPath;
}

QByteArray FakeInstrument::CaptureReply() const {
    return ShellWords::echo(ShellWords::capture) + m_firmware.rawFrame() + InstrumentFirmware::prompt;
}

// May be called repeatedly: once the line is closed it returns at once, without a second HungUp.
void FakeInstrument::Hangup() {
    if (m_master < 0)
        return;
    // The notifiers go before the descriptors are closed, or they would watch numbers that the
    // system may hand out again.
    delete m_readNotifier;
    delete m_writeNotifier;
    m_readNotifier = m_writeNotifier = nullptr;
    m_paceTimer->stop();
    m_liveTimer->stop();
    m_touchTimer->stop();
    ::close(m_master);
    ::close(m_slave);
    m_master = m_slave = -1;
    m_pending.clear();
    // Emitted last, so receivers see the line closed and the queue empty.
    emit HungUp();
}

void FakeInstrument::OnReadable() {
    char buf[512];
    // Takes at most 512 bytes at a time; if more is waiting, the notifier fires again.
    const ssize_t n = ::read(m_master, buf, sizeof buf);
    if (n <= 0)
        return;
    // The firmware gets the current time in milliseconds before the bytes.
    m_firmware.setClock(m_clock.nsecsElapsed() / 1e6);
    const auto output = m_firmware.receive(QByteArrayView(buf, n));
    for (const QString& line : m_firmware.takeCommands())
        emit LineReceived(line);
    ScheduleTouchPass();
    // The signals above run receivers directly, and one of them may have closed the line. A silent
    // instrument still handles and reports commands but drops the replies.
    if (m_master < 0 || m_options.silent)
        return; // a receiver hung up, or the instrument sleeps
    Queue(output);
    if (m_firmware.isLive() && !m_liveTimer->isActive() && !m_livePaused)
        m_liveTimer->start();
    else if (!m_firmware.isLive())
        m_liveTimer->stop();
}

void FakeInstrument::OnLiveTick() {
    if (m_master >= 0 && PendingBytes() < liveBacklog)
        Queue(m_firmware.liveStep());
}

void FakeInstrument::ScheduleTouchPass() {
    for (const RemoteTouch::Felt& felt : m_firmware.takeFeltTouches())
        emit TouchFelt(felt.at, felt.heldMs, felt.longPress);
    const std::optional<double> due = m_firmware.nextTouchPassMs();
    if (!due || m_master < 0) {
        m_touchTimer->stop();
        return;
    }
    // Rounds up so that the timer does not fire early: 12.3 ms becomes 13. A pass that is already
    // overdue gets 0.
    m_touchTimer->start(qMax(0, int(std::ceil(*due - m_clock.nsecsElapsed() / 1e6))));
}

void FakeInstrument::OnTouchPass() {
    const auto output = m_firmware.touchPass(m_clock.nsecsElapsed() / 1e6);
    if (!m_options.silent)
        Queue(output);
    // Each pass arms the next one, until the firmware names no further due time.
    ScheduleTouchPass();
}

void FakeInstrument::Queue(const InstrumentFirmware::Output& output) {
    if (output.empty())
        return;
    // An idle line starts counting from now, so time spent idle earns no credit. A later m_readyNs
    // is kept, because bytes already sent may still be using up their time.
    if (m_pending.empty())
        m_readyNs = qMax(m_readyNs, m_clock.nsecsElapsed());
    for (const auto& part : output)
        m_pending.push_back({part.bytes, qint64(std::llround(part.delayMs * 1e6)), 0, false});
    // While the pace timer runs, a Pump is already due and will reach the new parts in order.
    if (!m_paceTimer->isActive())
        Pump();
}

qint64 FakeInstrument::PendingBytes() const {
    qint64 n = 0;
    for (const auto& p : m_pending)
        n += p.bytes.size() - p.sent;
    return n;
}

void FakeInstrument::Pump() {
    if (m_master < 0)
        return;
    const qint64 now = m_clock.nsecsElapsed();
    // Limits the catch-up after a late call. At 1,000,000 bytes per second, 5 ms of slack allows
    // 5001 bytes at once.
    m_readyNs = qMax(m_readyNs, now - lateSlackNs);
    while (!m_pending.empty()) {
        Pending& part = m_pending.front();
        // A part may take several calls to send, but its delay must be added only once.
        if (!part.started) {
            part.started = true;
            m_readyNs += part.delayNs;
        }
        if (m_readyNs > now) {
            m_writeNotifier->setEnabled(false);
            m_paceTimer->start(int(std::ceil(double(m_readyNs - now) / 1e6)));
            return;
        }
        qint64 n = part.bytes.size() - part.sent;
        if (m_options.chunkSize > 0)
            n = qMin<qint64>(n, m_options.chunkSize);
        // The extra 1 guarantees progress when no time has passed since m_readyNs.
        if (m_options.byteRate > 0)
            n = qMin<qint64>(n, 1 + qint64(double(now - m_readyNs) * m_options.byteRate / 1e9));
        // A stall drops what is queued but leaves the line open, so the program sees silence and
        // not a hangup. m_sent counts across replies.
        if (m_options.stallAfter >= 0 && m_sent >= m_options.stallAfter) {
            m_pending.clear();
            break;
        }
        if (m_options.stallAfter >= 0)
            n = qMin(n, m_options.stallAfter - m_sent);
        // Trims the write so that the line closes after exactly cutAfter bytes, even in the middle
        // of a part.
        if (m_options.cutAfter >= 0)
            n = qMin(n, m_options.cutAfter - m_sent);
        if (n <= 0) {
            Hangup();
            return;
        }
        const ssize_t w = ::write(m_master, part.bytes.constData() + part.sent, size_t(n));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // The terminal's buffer is full; the notifier calls Pump again when there is room.
                m_writeNotifier->setEnabled(true);
                return;
            }
            Hangup();
            return;
        }
        part.sent += w;
        m_sent += w;
        // Charges the time these bytes take: 1000 bytes at 1,000,000 per second move m_readyNs on
        // by 1 ms.
        if (m_options.byteRate > 0)
            m_readyNs += qint64(double(w) * 1e9 / m_options.byteRate);
        // After the pop, part refers to a removed element and must not be used below this point.
        if (part.sent >= part.bytes.size())
            m_pending.pop_front();
        if (m_options.cutAfter >= 0 && m_sent >= m_options.cutAfter) {
            Hangup();
            return;
        }
        // now is read once per call, so this gap makes the next turn of the loop arm the timer and
        // return.
        if (m_options.paceMs > 0 && !m_pending.empty())
            m_readyNs = qMax(m_readyNs, now) + qint64(m_options.paceMs) * 1'000'000;
    }
    m_writeNotifier->setEnabled(false);
}

// Stops only the pushes; the firmware stays in live mode. OnReadable checks the flag too, or the
// next command would start the timer again.
void FakeInstrument::SetLivePaused(bool paused) {
    m_livePaused = paused;
    if (paused)
        m_liveTimer->stop();
    else if (m_firmware.isLive())
        m_liveTimer->start();
}
