// SPDX-License-Identifier: GPL-3.0-or-later
// The live screen: the view follows the instrument, and the mouse is its touch screen.
#include "app/inifile.h"
#include "app/ui/errorguard.h"
#include "app/ui/mainwindow.h"
#include "app/ui/screenview.h"
#include "capture/livemirror.h"
#include "image/drawtool.h"
#include "image/picture.h"

#include <QLocale>
#include <QPushButton>

void MainWindow::connectLive() {
    connectGuarded(m_liveButton, &QPushButton::toggled, this, [this](bool on) { toggleLive(on); });
    connectGuarded(&m_session, &CaptureSession::liveStarted, this, [this](bool pushes) { showLiveStarted(pushes); });
    connectGuarded(&m_session, &CaptureSession::liveStopped, this, [this] { showLiveStopped(); });
    LiveMirror& live = m_session.live();
    connectGuarded(&live, &LiveMirror::updated, this,
                   [this](const QRect& area) { m_picture->updateFrom(m_session.live().screen(), area); });
    connectGuarded(&live, &LiveMirror::problem, this, [this](const QString& text) { setStatusText(text); });
    connectGuarded(&live, &LiveMirror::rates, this, [this](double regions, double bytes) {
        const QLocale locale;
        setStatusText(QStringLiteral("Live: %1 updates/s, %2 kB/s; click the picture to touch the screen")
                          .arg(locale.toString(regions, 'f', 1), locale.toString(bytes / 1000.0, 'f', 1)));
    });
}

void MainWindow::toggleLive(bool on) {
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
    m_session.live().setTapHoldMs(touchHoldSetting());
    m_session.startLive();
}

int MainWindow::touchHoldSetting() const {
    if (!m_settings)
        return LiveMirror::defaultTapHoldMs;
    // Read, never written: the default suits the firmware known; odd firmware gets a line.
    bool ok = false;
    const int ms = m_settings->readString(QStringLiteral("Live"), QStringLiteral("TouchHoldMs"), QString()).toInt(&ok);
    return ok && ms >= 0 ? ms : LiveMirror::defaultTapHoldMs;
}

void MainWindow::showLiveStarted(bool pushes) {
    // The drawing tools rest while the view is the instrument's screen.
    if (m_activeTool) {
        m_activeTool->cancel();
        m_activeTool = nullptr;
        m_view->setPreview(nullptr);
    }
    m_view->setCursor(pushes ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setStatusText(pushes ? QStringLiteral("Live: the view follows the instrument; click the picture to touch "
                                          "its screen")
                         : QStringLiteral("Live by repeated captures: this firmware does not push its screen, "
                                          "so touch is not offered"));
}

void MainWindow::showLiveStopped() {
    const QSignalBlocker block(m_liveButton);
    m_liveButton->setChecked(false);
    m_view->unsetCursor();
    setStatusText(QStringLiteral("Live ended: the last picture stays, to mark up, copy or save."));
}

std::optional<QPoint> MainWindow::instrumentPoint(const QPoint& at) const {
    const QSize shown = m_picture->size();
    const QSize screen = m_session.live().screen().size();
    if (!QRect(QPoint(0, 0), shown).contains(at) || screen.isEmpty())
        return std::nullopt;
    // The same mapping the enlarged picture was made with: view pixel x shows screen pixel
    // x * screen / shown.
    return QPoint(int(qint64(at.x()) * screen.width() / shown.width()),
                  int(qint64(at.y()) * screen.height() / shown.height()));
}
