// SPDX-License-Identifier: GPL-3.0-or-later
// The live screen: the view follows the instrument, and the mouse is its touch screen.
#include "app/inifile.h"
#include "app/ui/errorguard.h"
#include "app/ui/mainwindow.h"
#include "capture/livemirror.h"
#include "image/editor.h"

#include <QLocale>
#include <QPushButton>

// Wires the Live button, the capture session and the editor together. A click only asks the
// session to start or stop; the session's liveStarted and liveStopped signals then switch the
// editor into and out of mirroring. In between, changed areas flow from the mirror to the editor,
// and touches on the view flow back to the mirror. Where code sets the button itself it blocks the
// button's signals, so showing a state does not request it again.
void MainWindow::connectLive() {
    connectGuarded(m_liveButton, &QPushButton::toggled, this, [this](bool on) { toggleLive(on); });
    connectGuarded(&m_session, &CaptureSession::liveStarted, this, [this](bool pushes) { showLiveStarted(pushes); });
    connectGuarded(&m_session, &CaptureSession::liveStopped, this, [this] { showLiveStopped(); });
    LiveMirror& live = m_session.live();
    connectGuarded(&live, &LiveMirror::updated, this, [this](const QRect& area) {
        m_editor->updateFromInstrument(m_session.live().screen(), area);
    });
    // While Live the editor hands the view's touches on at the instrument's pixels.
    connect(m_editor, &Editor::touchPressed, &live, &LiveMirror::press);
    connect(m_editor, &Editor::touchMoved, &live, &LiveMirror::moveTo);
    connect(m_editor, &Editor::touchReleased, &live, &LiveMirror::release);
    connectGuarded(&live, &LiveMirror::problem, this, [this](const QString& text) { setStatusText(text); });
    connectGuarded(&live, &LiveMirror::rates, this, [this](double regions, double bytes) {
        const QLocale locale;
        setStatusText(QStringLiteral("Live: %1 updates/s, %2 kB/s; click the picture to touch the screen")
                          .arg(locale.toString(regions, 'f', 1), locale.toString(bytes / 1000.0, 'f', 1)));
    });
}

void MainWindow::toggleLive(bool on) {
    // A toggle to the state the session already has sends no second start or stop.
    if (on == m_session.isLive())
        return;
    if (!on) {
        m_session.stopLive();
        return;
    }
    if (!m_session.isOpen()) {
        const QSignalBlocker block(m_liveButton);
        m_liveButton->setChecked(false);
        setStatusText(QStringLiteral("The port is not open: press \"Open COM port\" first."));
        return;
    }
    // The hold time is fetched anew at each start and handed over before the session begins.
    m_session.live().setTapHoldMs(touchHoldSetting());
    m_session.startLive();
}

int MainWindow::touchHoldSetting() const {
    if (!m_settings)
        return LiveMirror::defaultTapHoldMs;
    // Read, never written: the default suits the firmware known; odd firmware gets a line.
    bool ok = false;
    // Empty or non-numeric text leaves ok false and a negative number fails the range test, so
    // each gives the default; 0 is accepted.
    const int ms = m_settings->readString(QStringLiteral("Live"), QStringLiteral("TouchHoldMs"), QString()).toInt(&ok);
    return ok && ms >= 0 ? ms : LiveMirror::defaultTapHoldMs;
}

void MainWindow::showLiveStarted(bool pushes) {
    m_editor->startMirroring(pushes);
    setStatusText(pushes ? QStringLiteral("Live: the view follows the instrument; click the picture to touch "
                                          "its screen")
                         : QStringLiteral("Live by repeated captures: this firmware does not push its screen, "
                                          "so touch is not offered"));
}

void MainWindow::showLiveStopped() {
    // This runs on the session's signal, not on the click, so the button comes up whatever ended
    // Live, and the blocker keeps that from entering toggleLive.
    const QSignalBlocker block(m_liveButton);
    m_liveButton->setChecked(false);
    m_editor->stopMirroring();
    setStatusText(QStringLiteral("Live ended: the last picture stays, to mark up, copy or save."));
}
