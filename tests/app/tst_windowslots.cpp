// SPDX-License-Identifier: GPL-3.0-or-later
// The windows' numbers and ports: the lowest free number is given out per settings file, and a
// device is held by one window under whatever name it is reached.
#include "app/windowslots.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestWindowSlots : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    void numbersAreReusedLowestFirst() {
        WindowSlots slots_;
        const QString ini = path("PanelSnap.ini");
        QCOMPARE(slots_.take(ini), 1);
        QCOMPARE(slots_.take(ini), 2);
        QCOMPARE(slots_.take(ini), 3);
        slots_.release(ini, 2);
        slots_.release(ini, 1);
        QCOMPARE(slots_.take(ini), 1);
        QCOMPARE(slots_.take(ini), 2);
        QCOMPARE(slots_.take(ini), 4);
        // Another settings file counts on its own; the same file by another name does not.
        QCOMPARE(slots_.take(path("Other.ini")), 1);
        QCOMPARE(slots_.take(m_dir.path() + QStringLiteral("/./PanelSnap.ini")), 5);
    }

    void sections() {
        QCOMPARE(WindowSlots::section(1, QStringLiteral("COM")), QStringLiteral("COM"));
        QCOMPARE(WindowSlots::section(1, QStringLiteral("VNA type")), QStringLiteral("VNA type"));
        QCOMPARE(WindowSlots::section(2, QStringLiteral("COM")), QStringLiteral("Window 2"));
        QCOMPARE(WindowSlots::section(12, QStringLiteral("VNA type")), QStringLiteral("Window 12"));
    }

    void oneDeviceOneHolder() {
        const QString device = path("ttyV0");
        QFile(device).open(QIODevice::WriteOnly);
        const QString link = path("vna");
        QVERIFY(QFile::link(device, link));
        WindowSlots slots_;
        int first = 0, second = 0; // only their addresses matter
        QCOMPARE(slots_.claimPort(device, 1, &first), 0);
        QCOMPARE(slots_.claimPort(device, 1, &first), 0); // again by its holder
        QCOMPARE(slots_.claimPort(link, 2, &second), 1);
        QCOMPARE(slots_.claimPort(m_dir.path() + QStringLiteral("/../") + QFileInfo(m_dir.path()).fileName() +
                                      QStringLiteral("/ttyV0"),
                                  2, &second),
                 1);
        const QList<SerialPortEntry> ports{{device, {}}, {path("ttyV1"), {}}};
        QCOMPARE(slots_.unheld(ports).size(), 1);
        QCOMPARE(slots_.unheld(ports).constFirst().device, path("ttyV1"));
        // A holder that moves to another device lets go of the first.
        QCOMPARE(slots_.claimPort(path("ttyV1"), 1, &first), 0);
        QCOMPARE(slots_.claimPort(link, 2, &second), 0);
        slots_.releasePort(&first);
        QCOMPARE(slots_.claimPort(path("ttyV1"), 2, &second), 0);
        QCOMPARE(slots_.unheld(ports).size(), 1);
        QCOMPARE(slots_.unheld(ports).constFirst().device, device);
    }
};

QTEST_GUILESS_MAIN(TestWindowSlots)
#include "tst_windowslots.moc"
