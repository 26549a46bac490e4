/*
 * Builds a fixed-size dialog that shows a built-in text in a read-only box. The window is kept and
 * shown again, so its position is worked out at each showing and not in the constructor.
 */
#include "app/u_frmAbout.h"

#include "app/u_toolwindow.h"

#include <QPlainTextEdit>

namespace {

const char* const kAboutText =
    "PanelSnap is a small utility that fetches the screen of a NanoVNA-F or a NanoVNA-H 4 "
    "to your PC, where you can save it as a PNG file.\n"
    "The tinySA works too, as it has the same screen dump function.\n"
    "\n"
    "Many thanks to everyone who tested the program and sent in data and information "
    "along the way.\n"
    "\n"
    "Have fun!";

} // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent, kToolWindowFlags) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About......"));
    setFixedSize(370, 344);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo"));
    // Leaves 8 pixels on each side: 370 - 2 * 8 = 354 and 344 - 2 * 8 = 328. The fixed window size
    // makes a layout unnecessary.
    m_memo->setGeometry(8, 8, 354, 328);
    m_memo->setReadOnly(true);
    m_memo->setFont(ComicFont(m_memo->font()));
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memo->setPlainText(QString::fromUtf8(kAboutText));
}

void TfrmAbout::showEvent(QShowEvent* event) {
    // Re-centre on every showing: the user may have moved the main window or this one since.
    CentreOverOwner(this);
    QDialog::showEvent(event);
}
