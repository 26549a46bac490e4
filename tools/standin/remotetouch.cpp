// SPDX-License-Identifier: GPL-3.0-or-later
#include "remotetouch.h"

// Models a touch level that commands set and a UI loop samples later: touch() and release() store
// the level and flag an event, uiPass() turns it into a press, drags and a release, and takeFelt()
// hands over the finished touches. The caller supplies the clock and must call uiPass() when
// nextPassMs() falls due; with a delay of 0 the commands run the pass themselves.
RemoteTouch::RemoteTouch(double readDelayMs, int longPressMs)
    : m_readDelayMs(readDelayMs), m_longPressMs(longPressMs) {}

QVector<QPoint> RemoteTouch::touch(QPoint at, double nowMs) {
    m_down = true;
    m_at = at;
    return afterCommand(nowMs);
}

QVector<QPoint> RemoteTouch::release(std::optional<QPoint> at, double nowMs) {
    m_down = false;
    if (at)
        m_at = *at;
    return afterCommand(nowMs);
}

QVector<QPoint> RemoteTouch::afterCommand(double nowMs) {
    // A second command keeps the first one's time. With a delay of 300, a touch at 0 and a release
    // at 100 are both read at 300, and no touch is felt.
    if (!m_held && !m_event) {
        m_event = true;
        m_eventMs = nowMs;
    }
    return m_readDelayMs <= 0 ? uiPass(nowMs) : QVector<QPoint>();
}

QVector<QPoint> RemoteTouch::uiPass(double nowMs) {
    QVector<QPoint> marked;
    if (m_held) {
        m_lastPollMs = nowMs;
        if (!m_down) {
            const int held = int(nowMs - m_heldSinceMs);
            // Reports where the press began, not where a drag ended.
            m_felt.append({m_pressedAt, held, m_longPressMs > 0 && held >= m_longPressMs});
            m_held = false;
            m_event = false;
        } else if (m_at != m_heldAt) {
            m_heldAt = m_at; // a drag
            marked << m_at;
        }
        return marked;
    }
    if (!m_event)
        return marked;
    m_event = false;
    // Released before the UI looked: the level reads up and nothing happened.
    if (!m_down)
        return marked;
    m_held = true;
    m_heldSinceMs = m_lastPollMs = nowMs;
    m_pressedAt = m_heldAt = m_at;
    marked << m_at;
    return marked;
}

std::optional<double> RemoteTouch::nextPassMs() const {
    if (m_readDelayMs <= 0)
        return std::nullopt;
    if (m_held)
        return m_lastPollMs + pollMs;
    if (m_event)
        return m_eventMs + m_readDelayMs;
    return std::nullopt;
}

QVector<RemoteTouch::Felt> RemoteTouch::takeFelt() {
    QVector<Felt> taken;
    taken.swap(m_felt);
    return taken;
}
