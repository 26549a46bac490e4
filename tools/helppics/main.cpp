// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the pictures that PanelSnap ships: the Help window's instrument screens and the button icons.
// There are no photographs of the instruments to ship, so the screens are drawn the way the
// instruments draw them.
#include "icons.h"
#include "screens.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>

#include <cstdio>

namespace {

bool Write(const QImage& image, const QString& path) {
    QImageWriter writer(path, "png");
    if (writer.write(image)) {
        std::printf("%s  %dx%d\n", qPrintable(path), image.width(), image.height());
        return true;
    }
    std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    // Text needs the font system; the offscreen platform gives it without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <app/resources folder>\n", argv[0]);
        return 2;
    }
    const QDir resources(QString::fromLocal8Bit(argv[1]));
    if (!resources.mkpath(QStringLiteral("help")) || !resources.mkpath(QStringLiteral("icons"))) {
        std::fprintf(stderr, "cannot create folders in %s\n", argv[1]);
        return 1;
    }

    bool ok = Write(DrawNanoVnaFScreen(), resources.filePath(QStringLiteral("help/nanovna_f.png")));
    ok = Write(DrawNanoVnaH4Photo(), resources.filePath(QStringLiteral("help/nanovna_h4.png"))) && ok;
    for (const NamedIcon& icon : DrawIcons())
        ok = Write(icon.image, resources.filePath(QStringLiteral("icons/") + icon.fileName)) && ok;
    return ok ? 0 : 1;
}
