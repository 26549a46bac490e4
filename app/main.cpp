#include "app/ui/mainwindow.h"

#include <QApplication>
#include <panelsnap_version.h>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("PanelSnap"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PANELSNAP_VERSION));
    // Lets Wayland match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.panelsnap.PanelSnap"));
    MainWindow window;
    window.show();
    return app.exec();
}
