// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/aboutwindow.h"

#include "app/ui/toolwindow.h"

#include <QPlainTextEdit>
#include <panelsnap_version.h>

namespace {

// Shows the program's description, version and licence in a small dialog of fixed size. The
// constructor fills a read-only text box once, and every showing moves the dialog back over its
// owner before the base class handles the event.
const char* const kAboutText =
    "PanelSnap %1\n"
    "\n"
    "A small utility that fetches the screen of a NanoVNA or a tinySA to your PC, pixel for pixel, "
    "mirrors it live, and lets you mark it up and save it as a PNG file.\n"
    "\n"
    "Many thanks to everyone who tested the program and sent in data and information "
    "along the way.\n"
    "\n"
    "PanelSnap is free software under the GNU General Public License, version 3 or later "
    "(GPL-3.0-or-later). It comes with no warranty.\n"
    "\n"
    "Have fun!";

} // namespace

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent, kToolWindowFlags) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About......"));
    setFixedSize(370, 344);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo"));
    // Leaves an 8-pixel margin on every side: 8 + 354 + 8 = 370 across and 8 + 328 + 8 = 344 down.
    m_memo->setGeometry(8, 8, 354, 328);
    m_memo->setReadOnly(true);
    m_memo->setFont(comicFont(m_memo->font()));
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The version replaces %1, the only placeholder in the text.
    m_memo->setPlainText(QString::fromUtf8(kAboutText).arg(QStringLiteral(PANELSNAP_VERSION)));
}

void AboutWindow::showEvent(QShowEvent* event) {
    // Re-centre on every showing: the user may have moved the main window or this one since.
    centreOverOwner(this);
    QDialog::showEvent(event);
}
