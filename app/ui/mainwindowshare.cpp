// SPDX-License-Identifier: GPL-3.0-or-later
// "Share": the window's own live screen served to browsers, as `panelsnap serve` does.
#include "app/inifile.h"
#include "app/serve/servecommand.h"
#include "app/serve/shareserver.h"
#include "app/ui/errorguard.h"
#include "app/ui/mainwindow.h"
#include "decode/types.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

namespace {
// Runs a ShareServer over the window's own capture session, switched by a checkable button in the
// status bar. Starting reads the listen address from the settings, puts the link on the clipboard,
// shows it in a label and turns Live on if the port is open. Changes in the number of viewers only
// refresh the label. connectShare must run before the other methods, except stopSharing, which
// also copes with no server.
const QString shareSection = QStringLiteral("Share");
const QString addressKey = QStringLiteral("Address");
// A loopback address: with no other in the settings, the server listens for browsers on this
// computer only.
const QString defaultAddress = QStringLiteral("127.0.0.1:8765");
} // namespace

void MainWindow::connectShare() {
    m_share = std::make_unique<ShareServer>(m_session);
    // The fixed top row has no room left beside "Live": the toggle sits at the status bar's
    // left end, before the link it shows.
    m_shareButton = new QPushButton(QStringLiteral("Share"), this);
    m_shareButton->setObjectName(QStringLiteral("shareButton"));
    m_shareButton->setFixedHeight(21);
    statusBar()->insertPermanentWidget(0, m_shareButton);
    m_shareButton->setCheckable(true);
    m_shareButton->setToolTip(
        QStringLiteral("Share the live screen with browsers; the link goes to the clipboard"));
    m_shareButton->setAccessibleName(QStringLiteral("Share"));
    m_shareLabel = new QLabel(this);
    m_shareLabel->setObjectName(QStringLiteral("shareLabel"));
    m_shareLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_shareLabel->hide();
    statusBar()->addPermanentWidget(m_shareLabel);
    // Connected last, because the handlers use the server, the button and the label made above.
    connectGuarded(m_shareButton, &QPushButton::toggled, this, [this](bool on) { toggleShare(on); });
    connectGuarded(m_share.get(), &ShareServer::viewersChanged, this, [this](int) { showShareState(); });
}

void MainWindow::toggleShare(bool on) {
    if (on == m_share->isRunning())
        return;
    if (!on) {
        m_share->stop();
        showShareState();
        setStatusText(QStringLiteral("Sharing stopped."));
        return;
    }
    // Read outside the try block so that the error message can name the address that failed.
    const QString address =
        m_settings ? m_settings->readString(shareSection, addressKey, defaultAddress) : defaultAddress;
    try {
        ShareServer::Options options;
        std::tie(options.address, options.port) = parseListenAddress(address);
        m_share->start(options);
    } catch (const PanelError& e) {
        // Nothing is running, so the button must come up again, without its signal calling
        // toggleShare once more.
        const QSignalBlocker block(m_shareButton);
        m_shareButton->setChecked(false);
        setStatusText(QStringLiteral("Cannot share on %1 ([Share] Address): %2")
                          .arg(address, QString::fromUtf8(e.what())));
        return;
    }
    QGuiApplication::clipboard()->setText(m_share->url());
    showShareState();
    setStatusText(QStringLiteral(
        "Sharing: the link is on the clipboard. Anyone with it sees the screen and may touch it."));
    // Browsers see the instrument live, so Live comes on with Share when the port is open.
    if (m_session.isOpen() && !m_session.isLive())
        m_liveButton->setChecked(true);
}

void MainWindow::showShareState() {
    if (!m_share->isRunning()) {
        m_shareLabel->hide();
        return;
    }
    const int viewers = m_share->viewerCount();
    // One viewer reads "1 viewer"; 0 and 2 read "0 viewers" and "2 viewers".
    m_shareLabel->setText(
        QStringLiteral("%1  %2 viewer%3").arg(m_share->url()).arg(viewers).arg(viewers == 1 ? "" : "s"));
    m_shareLabel->show();
}

void MainWindow::stopSharing() {
    if (m_share)
        m_share->stop();
}
