// SPDX-License-Identifier: GPL-3.0-or-later
// "Instrument files...": the screenshots the instrument saved on its SD card.
#include "app/ui/errorguard.h"
#include "app/ui/instrumentfilesdialog.h"
#include "app/ui/mainwindow.h"
#include "app/ui/pictureactions.h"

#include <QAction>
#include <QStatusBar>
#include <QToolButton>

void MainWindow::connectInstrumentFiles() {
    m_instrumentFilesAction = new QAction(QStringLiteral("Instrument files..."), this);
    m_instrumentFilesAction->setObjectName(QStringLiteral("instrumentFilesAction"));
    // A button shows the icon text, which Qt would otherwise make without the dots.
    m_instrumentFilesAction->setIconText(m_instrumentFilesAction->text());
    m_instrumentFilesAction->setToolTip(
        QStringLiteral("The screenshots and traces the instrument saved on its SD card"));
    addAction(m_instrumentFilesAction);
    // The fixed top row is full: the button sits in the status bar beside "Share".
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("instrumentFilesButton"));
    button->setDefaultAction(m_instrumentFilesAction);
    button->setFixedHeight(21);
    statusBar()->insertPermanentWidget(1, button);
    connectGuarded(m_instrumentFilesAction, &QAction::triggered, this, [this] { showInstrumentFiles(); });
}

void MainWindow::showInstrumentFiles() {
    if (!m_instrumentFiles) {
        m_instrumentFiles = new InstrumentFilesDialog(m_session, this);
        connectGuarded(m_instrumentFiles, &InstrumentFilesDialog::openPicture, this,
                       [this](const QImage& image, const QString& name) {
                           m_pictureActions->openImage(
                               image, QStringLiteral("%1 from the instrument's card").arg(name));
                       });
    }
    const bool shown = m_instrumentFiles->isVisible();
    m_instrumentFiles->setFolder(m_pictureActions->folder());
    m_instrumentFiles->show();
    m_instrumentFiles->raise();
    m_instrumentFiles->activateWindow();
    if (!shown)
        m_instrumentFiles->refresh();
}
