// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/aboutwindow.h"
#include "app/ui/helpwindow.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBrowser>
#include <QtEndian>
#include <QtTest>
#include <panelsnap_version.h>

// Checks the About and Help dialogs as real widgets: their frame, their text, their size and place
// on the screen, and the icons built into the program. Each test builds its own windows, so no
// state passes between them and their order does not matter. Where a test has a partner ending in
// _data, Qt Test calls the partner first and then runs the test once for each row, which QFETCH
// reads by column name.
class TestAboutHelp : public QObject {
    Q_OBJECT

private slots:
    void windowFrame_data();
    void windowFrame();
    void aboutText();
    void helpText();
    void helpFitsTheScreen_data();
    void helpFitsTheScreen();
    void centredOverOwner();
    void iconsLoad_data();
    void iconsLoad();
};

void TestAboutHelp::windowFrame_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("caption");
    QTest::newRow("about") << "about"
                           << "About......";
    QTest::newRow("help") << "help"
                          << "Help";
}

// Both dialogs have to meet the same rules, so they are handled through their common QDialog base.
void TestAboutHelp::windowFrame() {
    QFETCH(QString, which);
    QFETCH(QString, caption);
    std::unique_ptr<QDialog> window;
    if (which == QLatin1String("about"))
        window = std::make_unique<AboutWindow>();
    else
        window = std::make_unique<HelpWindow>(QStringLiteral("/tmp/PanelSnap.ini"));

    QCOMPARE(window->windowTitle(), caption);
    // Equal minimum, maximum and current sizes mean the user cannot resize the window.
    QCOMPARE(window->minimumSize(), window->size());
    QCOMPARE(window->maximumSize(), window->size());
    const Qt::WindowFlags flags = window->windowFlags();
    // The mask leaves the window type without the hint bits, which are tested one by one below.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Constructing a dialog must not show it; that is left to the caller.
    QVERIFY(!window->isVisible());
}

void TestAboutHelp::aboutText() {
    AboutWindow about;
    QPlainTextEdit* memo = about.memo();
    QCOMPARE(about.size(), QSize(370, 344));
    QVERIFY(memo->isReadOnly());
    const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    // The two literals are joined at compile time, so PANELSNAP_VERSION has to be a string
    // literal.
    QCOMPARE(lines.first(), QStringLiteral("PanelSnap " PANELSNAP_VERSION));
    QVERIFY(memo->toPlainText().contains(QLatin1String("tinySA")));
    QVERIFY(memo->toPlainText().contains(QLatin1String("GPL-3.0-or-later")));
    // This also rules out a newline at the end of the text, as split() would then give an empty
    // last line.
    QCOMPARE(lines.last(), QStringLiteral("Have fun!"));

    // Showing it again is the same window with the same text.
    const QString before = memo->toPlainText();
    about.show();
    about.hide();
    about.show();
    QCOMPARE(memo->toPlainText(), before);
}

// Today's program: Live and touch, cancelling, marking up, the command line, the settings file.
// The table of keys comes from the window's menus (tst_windowmenu).
void TestAboutHelp::helpText() {
    // The path is passed in and has to turn up in the text, so the help names the settings file
    // really in use and not a fixed one.
    const QString settings = QStringLiteral("/home/someone/.config/PanelSnap/PanelSnap.ini");
    HelpWindow help(settings);
    const QString text = help.text()->toPlainText();
    for (const QString& part :
         {QStringLiteral("F5"), QStringLiteral("F6"), QStringLiteral("Esc"), QStringLiteral("Cancel"),
          QStringLiteral("Live"), QStringLiteral("touch"), QStringLiteral("right-click"),
          QStringLiteral("panelsnap capture"), QStringLiteral("-o -"), QStringLiteral("Instrument files..."),
          QStringLiteral("panelsnap files get"), QStringLiteral("Configure"), QStringLiteral("Ctrl+N"),
          QStringLiteral("New window"), QStringLiteral("[Window 2]"), QStringLiteral("panelsnap serve -p"),
          settings})
        QVERIFY2(text.contains(part), qPrintable(part));
    QVERIFY(!text.contains(QLatin1String("Not working?")));
    QVERIFY(help.text()->isReadOnly());
}

// On a laptop's 1366 x 768 the title bar stays on the screen; on a large screen the text has room.
void TestAboutHelp::helpFitsTheScreen_data() {
    QTest::addColumn<QSize>("available");
    QTest::newRow("1366 x 768 less a panel") << QSize(1366, 740);
    QTest::newRow("800 x 600") << QSize(800, 600);
    QTest::newRow("1920 x 1080") << QSize(1920, 1050);
}

// First the size calculation alone, for screens that need not exist, then a real window on the
// screen at hand.
void TestAboutHelp::helpFitsTheScreen() {
    QFETCH(QSize, available);
    const QSize size = HelpWindow::sizeFor(available);
    // At least 40 pixels stay free each way for the frame: on 800 x 600 the help may take 760 x
    // 560 at most. The lower bound of 500 x 400 keeps it readable.
    QVERIFY(size.width() + 40 <= available.width() && size.height() + 40 <= available.height());
    QVERIFY(size.width() >= 500 && size.height() >= 400);

    // On this screen, shown over a main window at the screen's bottom edge.
    QWidget owner;
    const QRect free = owner.screen()->availableGeometry();
    // The owner is 100 pixels high at the bottom edge. A window 400 high and centred on it would
    // reach about 150 pixels below the screen, so the help has to move up to pass.
    owner.setGeometry(free.left(), free.bottom() - 100, 400, 100);
    owner.show();
    HelpWindow help(QStringLiteral("PanelSnap.ini"), &owner);
    help.show();
    // Frame geometry counts only once the window is on the screen; before that the title bar and
    // borders may be missing from it.
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    QVERIFY2(free.contains(help.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3 x %4 on %5 x %6")
                                                                 .arg(help.frameGeometry().x())
                                                                 .arg(help.frameGeometry().y())
                                                                 .arg(help.frameGeometry().width())
                                                                 .arg(help.frameGeometry().height())
                                                                 .arg(free.width())
                                                                 .arg(free.height())));
}

void TestAboutHelp::centredOverOwner() {
    QWidget owner;
    owner.setGeometry(100, 80, 950, 550);
    owner.show();
    AboutWindow about(&owner);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // Frames are compared, not contents, so the title bar counts. Two pixels in total are allowed
    // because QRect::center() rounds to whole pixels.
    const QPoint offset = about.frameGeometry().center() - owner.frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));
}

void TestAboutHelp::iconsLoad_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("side");
    for (const char* name :
         {"configure", "port", "capture", "save", "help", "about", "openraw", "line", "pencil", "oval"})
        QTest::newRow(name) << QString::fromLatin1(name) << 20;
    QTest::newRow("program icon") << "panelsnap" << 64;
}

void TestAboutHelp::iconsLoad() {
    QFETCH(QString, name);
    QFETCH(int, side);
    // A missing resource gives a null image of size 0 x 0, so the size check below catches a wrong
    // name too.
    const QImage icon(QStringLiteral(":/resources/icons/%1.png").arg(name));
    QCOMPARE(icon.size(), QSize(side, side));
    QVERIFY(icon.hasAlphaChannel());
    // Transparent around the shape, and a shape there at all: at least a line's worth of pixels.
    QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
    // Pixels more than half opaque count as drawn, so a faint edge alone is not enough. A 20 pixel
    // icon needs at least 20 of them, the program icon 64.
    int drawn = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            drawn += icon.pixelColor(x, y).alpha() > 128 ? 1 : 0;
    QVERIFY2(drawn >= side, qPrintable(QString::number(drawn)));
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestAboutHelp)
#include "tst_abouthelp.moc"
