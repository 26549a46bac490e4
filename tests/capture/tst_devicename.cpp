// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/devicename.h"

#include <QTest>

// Feeds names through isValidDeviceName(), one row at a time: device paths and port names pass,
// including ones with blanks or letters beyond ASCII, while a control character or Unicode line
// separator anywhere in the name makes it invalid.
class TestDeviceName : public QObject {
    Q_OBJECT

private slots:
    void validity_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("Linux device") << "/dev/ttyACM0" << true;
        QTest::newRow("Windows port") << "COM3" << true;
        QTest::newRow("blanks and non-ASCII letters") << "/dev/serial/by-id/usb-Größe 測定" << true;
        QTest::newRow("pasted with a line feed") << "/dev/ttyACM0\n[VNA type]" << false;
        QTest::newRow("trailing carriage return") << "COM3\r" << false;
        QTest::newRow("tab") << "COM\t3" << false;
        // The explicit length 6 counts the NUL and the x after it; without it fromUtf16() would
        // stop at the NUL and the row would test plain "COM3".
        QTest::newRow("NUL") << QString::fromUtf16(u"COM3\u0000x", 6) << false;
        QTest::newRow("C1 control (NEL)") << QString::fromUtf16(u"COM3\u0085") << false;
        QTest::newRow("Unicode line separator") << QString::fromUtf16(u"COM3\u2028x") << false;
    }
    void validity() {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(isValidDeviceName(name), valid);
    }
};

QTEST_GUILESS_MAIN(TestDeviceName)
#include "tst_devicename.moc"
