// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/toolwindow.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScreen>
#include <algorithm>

namespace {

const QString kComic = QStringLiteral("Comic Sans MS");

void SubstituteMissingComic() {
    static bool done = false;
    if (done)
        return;
    done = true;
    // Without the font, fontconfig maps it to its "cursive" alias, a chancery face that has no
    // bold; a casual look-alike or the plain UI face reads better and keeps the bold headings.
    if (!QFontDatabase::hasFamily(kComic))
        QFont::insertSubstitutions(kComic, {QStringLiteral("Comic Neue"), QStringLiteral("Comic Relief"),
                                            QFontInfo(QApplication::font()).family()});
}

} // namespace

QFont comicFont(const QFont& base, int pixelSize, bool bold) {
    SubstituteMissingComic();
    QFont font = base;
    font.setFamilies({kComic});
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void centreOverOwner(QWidget* window) {
    QWidget* owner = window->parentWidget();
    if (!owner)
        return;
    QRect box = window->frameGeometry();
    box.moveCenter(owner->window()->frameGeometry().center());
    // The title bar stays on the screen, whatever the owner's place.
    if (const QScreen* screen = owner->screen()) {
        const QRect free = screen->availableGeometry();
        box.moveLeft(std::max(free.left(), std::min(box.left(), free.right() - box.width() + 1)));
        box.moveTop(std::max(free.top(), std::min(box.top(), free.bottom() - box.height() + 1)));
    }
    window->move(box.topLeft());
}
