#include "app/ui/helpwindow.h"

#include "app/ui/toolwindow.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>

namespace {

const QRect kNotesBox(584, 56, 272, 742);

const char* const kNotes =
    "Regarding NanoVNA-F versions.\n"
    "The NanoVNA-F comes in several hardware versions. Versions 3.1 and 2.2 differ in their "
    "hardware, and that gives wrong colours in screen dumps from version 2.2. The program "
    "has been tested with both.\n"
    "\n"
    "The NanoVNA-F is also sold by another maker, in other hardware versions. One of them "
    "has been tested and shows the same wrong colours; another has not been tested yet.\n"
    "\n"
    "The NanoVNA-H 4 has been tested and works.\n"
    "\n"
    "There are many instruments with a 2.8-inch display, running different firmware. The one "
    "I tried does not work: its firmware has no screen dump command.\n"
    "\n"
    "The tinySA is supported as well, since it has the same screen dump function.";

} // namespace

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent, kToolWindowFlags) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Help"));
    setFixedSize(864, 804);

    m_heading = addLabel(QStringLiteral("Not working?"), 8, 8, 32);
    addLabel(QStringLiteral("I have just tested these two models, and they both workes ok by me"), 8, 56, 16);
    addLabel(QStringLiteral("The NanoVNA-F ver. 3.1 with FW 0.2.1"), 8, 80, 16);
    m_picture1 = addPicture(QStringLiteral(":/resources/help/nanovna_f.png"), QRect(8, 104, 560, 336));
    addLabel(QStringLiteral("and the NanoVNA-H 4 Version 0.5.0\nBuild Time: Feb 21 2020 - 12:55:37"), 8, 446,
             16);
    m_picture2 = addPicture(QStringLiteral(":/resources/help/nanovna_h4.png"), QRect(8, 488, 560, 310));

    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("Notes"));
    m_notes->setGeometry(kNotesBox);
    m_notes->setReadOnly(true);
    m_notes->setFont(comicFont(font(), 13));
    m_notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_notes->setPlainText(QString::fromUtf8(kNotes));
}

QLabel* HelpWindow::addLabel(const QString& text, int x, int y, int pixelSize) {
    auto* label = new QLabel(text, this);
    QFont font = comicFont(this->font(), pixelSize, true);
    // A stand-in for the missing face can run wider than the original did; squeeze it rather
    // than let the text slide under the notes box.
    const int room = kNotesBox.left() - x - 8;
    // Width does not follow the stretch factor evenly (matching may snap to a condensed face), so step.
    for (int stretch = 98; stretch >= 50 && QFontMetrics(font).boundingRect(QRect(), 0, text).width() > room;
         stretch -= 2)
        font.setStretch(stretch);
    label->setFont(font);
    label->move(x, y);
    label->adjustSize();
    return label;
}

QLabel* HelpWindow::addPicture(const QString& resource, const QRect& box) {
    auto* picture = new QLabel(this);
    picture->setGeometry(box);
    picture->setScaledContents(true);
    picture->setPixmap(QPixmap(resource));
    return picture;
}

void HelpWindow::showEvent(QShowEvent* event) {
    // Re-centre on every showing: the user may have moved the main window or this one since.
    centreOverOwner(this);
    QDialog::showEvent(event);
}
