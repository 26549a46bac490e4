// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/livemirror.h"

#include "capture/seriallink.h"

#include "capture/shellwords.h"

namespace {
const QByteArray refreshOn = ShellWords::line(ShellWords::refreshOn);
const QByteArray refreshOff = ShellWords::line(ShellWords::refreshOff);

// "touch X Y" and "release X Y", at the instrument's own pixel.
QByteArray pointLine(const char* word, QPoint at) {
    return ShellWords::line(QByteArray(word) + ' ' + QByteArray::number(at.x()) + ' ' +
                            QByteArray::number(at.y()));
}

QByteArray touchLine(QPoint at) {
    return pointLine(ShellWords::touch, at);
}

QByteArray releaseLine(QPoint at) {
    return pointLine(ShellWords::release, at);
}
} // namespace

LiveMirror::LiveMirror(SerialLink& link, QObject* parent) : QObject(parent), m_link(link) {
    m_touchTimer.setSingleShot(true);
    m_touchTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_touchTimer, &QTimer::timeout, this, &LiveMirror::sendDueTouches);
    m_touchClock.start();
    m_rateTimer.setInterval(1000);
    connect(&m_rateTimer, &QTimer::timeout, this, &LiveMirror::tick);
}

void LiveMirror::start(const QImage& screen) {
    m_screen = screen.convertToFormat(QImage::Format_RGB32);
    m_parser.reset();
    m_running = true;
    m_pressed = false;
    m_instrumentDown = false;
    m_touchQueue.clear();
    m_touchTimer.stop();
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
    m_touchQueue.clear();
    // A push cut short is dropped, never half applied.
    m_parser.reset();
    // The instrument is left with its touch up, even when that cuts a tap short.
    if (m_instrumentDown && m_link.isOpen())
        m_link.write(releaseLine(m_lastPoint));
    m_instrumentDown = false;
    m_pressed = false;
    sendRefreshOff();
}

void LiveMirror::sendRefreshOff() {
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

void LiveMirror::showFrame(const QImage& screen) {
    m_screen = screen.convertToFormat(QImage::Format_RGB32);
    emit updated(m_screen.rect());
}

int LiveMirror::longPressHoldMs() const {
    // The firmware counts its long press from the moment it notices the touch, which may be
    // as late as a tap's hold.
    return std::max(longPressMs, m_tapHoldMs + 600);
}

void LiveMirror::press(QPoint at, bool longPress) {
    if (!m_running || m_pressed)
        return;
    m_pressed = true;
    m_longPress = longPress;
    m_holdMs = longPress ? longPressHoldMs() : m_tapHoldMs;
    m_lastPoint = at;
    // A touch right after the last release would read as one long touch.
    queueTouch(touchLine(at), m_releaseDueMs + touchGapMs, false);
    m_pressDueMs = m_lastDueMs;
}

void LiveMirror::moveTo(QPoint at) {
    if (!m_running || !m_pressed)
        return;
    m_lastPoint = at;
    // The newest point replaces a move still waiting; the ones in between do not matter.
    if (!m_touchQueue.empty() && m_touchQueue.back().move) {
        m_touchQueue.back().text = touchLine(at);
        return;
    }
    queueTouch(touchLine(at), m_lastTouchMs + touchIntervalMs, true);
}

void LiveMirror::release(QPoint at, bool longPress) {
    if (!m_running || !m_pressed || longPress != m_longPress)
        return;
    m_pressed = false;
    m_lastPoint = at;
    queueTouch(releaseLine(at), m_pressDueMs + m_holdMs, false);
    m_releaseDueMs = m_lastDueMs;
}

void LiveMirror::queueTouch(const QByteArray& text, qint64 notBeforeMs, bool move) {
    const qint64 due = std::max({notBeforeMs, m_touchClock.elapsed(), m_lastDueMs});
    m_lastDueMs = due;
    if (text.startsWith("touch"))
        m_lastTouchMs = due;
    m_touchQueue.push_back({text, due, move});
    sendDueTouches();
}

void LiveMirror::sendDueTouches() {
    const qint64 now = m_touchClock.elapsed();
    while (!m_touchQueue.empty() && m_touchQueue.front().dueMs <= now) {
        const TouchLine line = m_touchQueue.front();
        m_touchQueue.pop_front();
        m_instrumentDown = line.text.startsWith("touch");
        m_link.write(line.text);
    }
    if (!m_touchQueue.empty())
        m_touchTimer.start(int(m_touchQueue.front().dueMs - now));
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
