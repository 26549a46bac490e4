// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandline.h"
#include "app/serve/servecommand.h"
#include "app/ui/mainwindow.h"

#include <QApplication>
#include <panelsnap_version.h>

namespace {

void describe() {
    QCoreApplication::setApplicationName(QStringLiteral("PanelSnap"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PANELSNAP_VERSION));
}

} // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The command line needs no display: over ssh or in CI there is none to connect to.
    if (wantsCommandLine(arguments)) {
        QCoreApplication app(argc, argv);
        describe();
        if (arguments.value(1) == QLatin1String("serve"))
            return runServeCommand(QCoreApplication::arguments());
        return runCommandLine(QCoreApplication::arguments());
    }
    QApplication app(argc, argv);
    describe();
    // Lets Wayland match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.panelsnap.PanelSnap"));
    MainWindow window;
    window.show();
    return app.exec();
}
