/*
 * Keeps a local picture in step with the instrument's display and sends touches back over the same
 * link. start() takes a full picture and turns the pushes on; feed() hands incoming bytes to the
 * parser, which writes into m_screen, and announces the changed rectangle. press(), moveTo() and
 * release() share the pressed flag and the touch timer, so a drag is thinned to spaced commands.
 * tick() turns the totals gathered by feed() into rates. Before start() and after stop(), bytes
 * and touches are ignored.
 */
#include "capture/livemirror.h"

#include "capture/seriallink.h"

namespace {
const QByteArray refreshOn = QByteArrayLiteral("refresh on\r");
const QByteArray refreshOff = QByteArrayLiteral("refresh off\r");
} // namespace

LiveMirror::LiveMirror(SerialLink& link, QObject* parent) : QObject(parent), m_link(link) {
    m_touchTimer.setSingleShot(true);
    connect(&m_touchTimer, &QTimer::timeout, this, [this] {
        if (m_movePending && m_pressed)
            sendTouch(m_pendingMove);
        m_movePending = false;
    });
    m_rateTimer.setInterval(1000);
    connect(&m_rateTimer, &QTimer::timeout, this, &LiveMirror::tick);
}

void LiveMirror::start(const QImage& screen) {
    m_screen = screen.convertToFormat(QImage::Format_RGB32);
    m_parser.reset();
    m_running = true;
    m_pressed = false;
    m_movePending = false;
    m_regions = m_bytes = 0;
    m_burstReported = false;
    m_link.write(refreshOn);
    m_sinceTick.start();
    m_rateTimer.start();
}

void LiveMirror::stop() {
    if (!m_running)
        return;
    m_running = false;
    m_rateTimer.stop();
    m_touchTimer.stop();
    // A push cut short is dropped, never half applied.
    m_parser.reset();
    // A touch still held is lifted before the pushes are turned off, so the instrument is not left
    // with a finger down.
    if (m_pressed && m_link.isOpen())
        m_link.write(QByteArrayLiteral("release\r"));
    m_pressed = false;
    if (m_link.isOpen())
        m_link.write(refreshOff);
}

void LiveMirror::feed(QByteArrayView bytes) {
    if (!m_running)
        return;
    const LiveUpdate update = m_parser.feed(bytes.data(), bytes.size(), m_screen);
    m_regions += update.regions;
    m_bytes += update.bytes;
    if (update.skipped > 0) {
        m_skippedThisTick = true;
        if (!m_burstReported) {
            m_burstReported = true;
            emit problem(QStringLiteral("Skipped a screen update the instrument sent: %1").arg(update.problem));
        }
    }
    if (!update.changed.isEmpty())
        emit updated(update.changed);
}

void LiveMirror::press(QPoint at) {
    if (!m_running)
        return;
    m_pressed = true;
    sendTouch(at);
}

void LiveMirror::moveTo(QPoint at) {
    if (!m_running || !m_pressed)
        return;
    // An active timer means an older point is waiting, so a newer one replaces it instead of
    // overtaking it.
    if (m_sinceTouch.isValid() && m_sinceTouch.elapsed() >= touchIntervalMs && !m_touchTimer.isActive()) {
        sendTouch(at);
        return;
    }
    // The newest point goes out when the interval is over; the ones in between do not matter.
    m_pendingMove = at;
    m_movePending = true;
    // With a touch at 0 ms and moves at 10 and 20 ms, the timer starts for 20 ms at the first move
    // and sends the second move's point at about 30 ms.
    if (!m_touchTimer.isActive())
        m_touchTimer.start(std::max<qint64>(0, touchIntervalMs - m_sinceTouch.elapsed()));
}

void LiveMirror::release(QPoint at) {
    if (!m_running || !m_pressed)
        return;
    m_pressed = false;
    // A waiting move is dropped because the release carries the final position itself.
    m_movePending = false;
    m_touchTimer.stop();
    m_link.write(QStringLiteral("release %1 %2\r").arg(at.x()).arg(at.y()).toLatin1());
}

void LiveMirror::sendTouch(QPoint at) {
    m_link.write(QStringLiteral("touch %1 %2\r").arg(at.x()).arg(at.y()).toLatin1());
    m_sinceTouch.start();
}

void LiveMirror::tick() {
    // Rates use the time really elapsed, since the timer may fire late: 50 regions in 1250 ms give
    // 40 per second. The minimum of 1 ms avoids dividing by zero.
    const double seconds = std::max<qint64>(1, m_sinceTick.restart()) / 1000.0;
    emit rates(m_regions / seconds, m_bytes / seconds);
    m_regions = m_bytes = 0;
    // A quiet second ends a burst of bad pushes; the next one is reported again.
    if (!m_skippedThisTick)
        m_burstReported = false;
    m_skippedThisTick = false;
}
