// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QVector>
#include <optional>

// The remote touch as the firmware keeps it: "touch" and "release" only set a level, and the
// UI reads that level when its loop next comes round. On tinySA that is a few tenths of a
// second later while the live screen is on, so a touch released before then is never felt;
// NanoVNA-D runs "touch" in its sweep thread and looks at once. While a touch is held, the
// UI polls the level every pollMs and sees moves and the release.
class RemoteTouch {
public:
    struct Felt {
        QPoint at;
        int heldMs = 0;
        bool longPress = false;
    };

    // readDelayMs 0: the UI reads the level right after each command.
    RemoteTouch(double readDelayMs, int longPressMs);

    // "touch X Y" and "release [X Y]" at this time; the points the UI marks as pressed.
    QVector<QPoint> touch(QPoint at, double nowMs);
    QVector<QPoint> release(std::optional<QPoint> at, double nowMs);
    // A pass of the UI loop at this time.
    QVector<QPoint> uiPass(double nowMs);
    // When the next pass that can change anything is due.
    std::optional<double> nextPassMs() const;
    // Touches the UI saw from press to release, oldest first.
    QVector<Felt> takeFelt();

    static constexpr double pollMs = 20;

private:
    QVector<QPoint> afterCommand(double nowMs);

    double m_readDelayMs;
    int m_longPressMs;
    bool m_down = false;   // the level the commands set
    QPoint m_at;
    bool m_event = false;  // a change the UI has not read yet
    double m_eventMs = 0;
    bool m_held = false;   // the UI saw the press and waits for the release
    double m_heldSinceMs = 0;
    double m_lastPollMs = 0;
    QPoint m_pressedAt;
    QPoint m_heldAt;
    QVector<Felt> m_felt;
};
