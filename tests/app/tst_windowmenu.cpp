// SPDX-License-Identifier: GPL-3.0-or-later
// The keys are discoverable: every action is in a menu with its keys, Help lists the same
// keys, and each key does what its item says.
#include "app/ui/helpwindow.h"
#include "image/picture.h"
#include "support/windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

namespace {
struct MenuItem {
    QString menu;
    QAction* action;
};

QString plain(QString text) {
    return text.remove(QLatin1Char('&'));
}

QList<MenuItem> menuItems(MainWindow& window) {
    QList<MenuItem> items;
    for (QAction* top : window.menuBar()->actions())
        for (QAction* action : top->menu()->actions())
            if (!action->isSeparator())
                items.append({plain(top->text()), action});
    return items;
}

QMenu* findMenu(MainWindow& window, const QString& menu) {
    for (QAction* top : window.menuBar()->actions())
        if (plain(top->text()) == menu)
            return top->menu();
    return nullptr;
}

QAction* findItem(MainWindow& window, const QString& menu, const QString& text) {
    for (const MenuItem& item : menuItems(window))
        if (item.menu == menu && plain(item.action->text()) == text)
            return item.action;
    return nullptr;
}
} // namespace

class TestWindowMenu : public QObject {
    Q_OBJECT

private slots:
    // What the window could do before it had menus, each under its old keys.
    void everyActionHasItsItem_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keys");
        const auto row = [](const char* menu, const char* text, const char* keys) {
            QTest::newRow(text) << QString::fromLatin1(menu) << QString::fromLatin1(text)
                                << QString::fromLatin1(keys);
        };
        row("File", "New window", "Ctrl+N");
        row("File", "Open picture...", "Ctrl+O");
        row("File", "Open RAW...", "Ctrl+Shift+O");
        row("File", "Save", "Ctrl+S");
        row("File", "Save As...", "Ctrl+Shift+S");
        row("File", "Close window", "Ctrl+W");
        row("Edit", "Undo", "Ctrl+Z");
        row("Edit", "Redo", "Ctrl+Shift+Z, Ctrl+Y");
        row("Edit", "Copy", "Ctrl+C");
        row("Edit", "Paste", "Ctrl+V");
        row("Edit", "Light background", "Ctrl+I");
        row("View", "Fit to window", "Ctrl+0");
        row("View", "100 %", "Ctrl+1");
        row("View", "Zoom in", "Ctrl+=, Ctrl++");
        row("View", "Zoom out", "Ctrl+-");
        row("Tools", "Straight line", "L");
        row("Tools", "Freehand line", "F");
        row("Tools", "Ellipse", "E");
        row("Tools", "Arrow", "A");
        row("Tools", "Rectangle", "R");
        row("Tools", "Numbered marker", "N");
        row("Tools", "Highlighter", "H");
        row("Tools", "Crop", "C");
        row("Instrument", "Configure...", "");
        row("Instrument", "Get screenshot", "F5");
        row("Instrument", "Cancel the capture", "Esc");
        row("Instrument", "Live", "F6");
        row("Instrument", "Record", "F7");
        row("Instrument", "Save the last 30 seconds", "Ctrl+F7");
        row("Instrument", "Share", "");
        row("Instrument", "Instrument files...", "");
        row("Help", "Help", "F1");
        row("Help", "About...", "");
    }
    void everyActionHasItsItem() {
        QFETCH(QString, menu);
        QFETCH(QString, text);
        QFETCH(QString, keys);
        WindowFixture fx;
        QAction* item = findItem(fx.create(), menu, text);
        QVERIFY(item);
        QStringList bound;
        for (const QKeySequence& key : item->shortcuts())
            bound << key.toString();
        QCOMPARE(bound.join(QStringLiteral(", ")), keys);
    }

    // No key is bound twice (Qt would then run neither), no key lives outside the menus, and
    // Help names every key beside what its item says.
    void keysAreUniqueAndInHelp() {
        WindowFixture fx;
        MainWindow& w = fx.create();
        // Dialogs have keys of their own, in their own windows.
        for (const QShortcut* shortcut : w.findChildren<QShortcut*>())
            QVERIFY2(qobject_cast<QWidget*>(shortcut->parent())->window() != &w,
                     qPrintable(shortcut->key().toString()));
        const QString help = w.findChild<HelpWindow*>()->text()->toPlainText();
        QStringList seen;
        int keyed = 0;
        for (const MenuItem& item : menuItems(w)) {
            QVERIFY2(w.actions().contains(item.action), qPrintable(item.action->text()));
            for (const QKeySequence& key : item.action->shortcuts()) {
                const QString name = key.toString(QKeySequence::NativeText);
                QVERIFY2(!seen.contains(name), qPrintable(name));
                seen << name;
                ++keyed;
                // A row holds the keys, then what the item does.
                const QString does = plain(item.action->text()).remove(QStringLiteral("..."));
                const QRegularExpression row(
                    QStringLiteral("(^|\\s)%1(\\s|\\sor\\s.*\\s)%2\\n")
                        .arg(QRegularExpression::escape(name), QRegularExpression::escape(does)));
                QVERIFY2(help.contains(row), qPrintable(name + QStringLiteral(": ") + does));
            }
        }
        QVERIFY(keyed >= 20);
    }

    // The item and its button are one control: the tick follows, wherever it changes.
    void ticksFollowTheButtons() {
        WindowFixture fx;
        MainWindow& w = fx.create();
        QVERIFY(fx.show());
        QAction* ellipse = findItem(w, QStringLiteral("Tools"), QStringLiteral("Ellipse"));
        QAction* line = findItem(w, QStringLiteral("Tools"), QStringLiteral("Straight line"));
        QVERIFY(line->isChecked() && !ellipse->isChecked());
        QTest::keyClick(&w, Qt::Key_E);
        QVERIFY(fx.child<QToolButton>("ellipseToolButton")->isChecked());
        QVERIFY(ellipse->isChecked() && !line->isChecked());
        // Triggering the ticked item again leaves the tool chosen.
        ellipse->trigger();
        QVERIFY(ellipse->isChecked());
        QVERIFY(fx.child<QToolButton>("ellipseToolButton")->isChecked());

        // Live with the port closed is refused: neither the button nor the item stays ticked.
        QAction* live = findItem(w, QStringLiteral("Instrument"), QStringLiteral("Live"));
        QTest::keyClick(&w, Qt::Key_F6);
        QVERIFY(fx.statusText().contains(QStringLiteral("not open")));
        QVERIFY(!fx.child<QPushButton>("liveButton")->isChecked());
        QVERIFY(!live->isChecked());

        // Undo untick "Light background" quietly; the menu shows the box as it is.
        QAction* light = findItem(w, QStringLiteral("Edit"), QStringLiteral("Light background"));
        const QImage before = fx.picture();
        QTest::keySequence(&w, QKeySequence(Qt::CTRL | Qt::Key_I));
        QVERIFY(fx.child<QCheckBox>("lightBackgroundBox")->isChecked());
        QVERIFY(fx.picture() != before);
        QTest::keySequence(&w, QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(fx.picture(), before);
        QVERIFY(!fx.child<QCheckBox>("lightBackgroundBox")->isChecked());
        QMenu* edit = findMenu(w, QStringLiteral("Edit"));
        QVERIFY(edit);
        QTimer::singleShot(0, edit, [edit] { edit->close(); });
        edit->exec();
        QVERIFY(!light->isChecked());
    }

    // Esc belongs to the view and its marks unless a capture can be cancelled.
    void escapeOnlyWhileACaptureIsUnderWay() {
        WindowFixture fx;
        MainWindow& w = fx.create();
        QVERIFY(fx.show());
        QAction* cancel = findItem(w, QStringLiteral("Instrument"), QStringLiteral("Cancel the capture"));
        QVERIFY(!cancel->isEnabled());
        const QString status = fx.statusText();
        QTest::keyClick(&w, Qt::Key_Escape);
        QCOMPARE(fx.statusText(), status);
        QCOMPARE(fx.child<QPushButton>("captureButton")->text(), QStringLiteral("Get screenshot"));
    }

    void f1OpensHelp() {
        WindowFixture fx;
        MainWindow& w = fx.create();
        QVERIFY(fx.show());
        auto* help = w.findChild<HelpWindow*>();
        bool shown = false;
        QTimer::singleShot(0, help, [&] {
            shown = help->isVisible();
            help->close();
        });
        QTest::keyClick(&w, Qt::Key_F1);
        QVERIFY(shown);
    }
};

QTEST_MAIN(TestWindowMenu)
#include "tst_windowmenu.moc"
