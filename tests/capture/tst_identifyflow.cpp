// SPDX-License-Identifier: GPL-3.0-or-later
// Knowing the instrument without being told: the real window and serial port against the
// stand-in speaking each family's firmware, with the wrong model selected.
#include "app/ui/hardwaregroup.h"
#include "decode/models.h"
#include "fake_instrument.h"
#include "support/windowfixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// Runs the app's window over a pseudo-terminal and checks both what it concludes and what it says
// on the way. A test fills an Options, and start() brings up window and instrument and clicks the
// capture button. The test then polls until the picture equals the instrument's screen, or until
// the status reports silence. Meanwhile m_heard gathers the lines the instrument receives, so the
// conversation can be judged afterwards. A failure inside start() ends only that helper, so its
// callers look at currentTestFailed() before going on.
constexpr int replyTimeoutMs = 20000;

// What the app may ever say to an instrument's shell: the probe, info, version and capture.
bool isAllowedCommand(const QString& line) {
    // Entries are matched whole, so "capture" does not let "capture 1" through. The null QString
    // equals an empty line, which admits a bare line end.
    static const QStringList allowed{QString(), QStringLiteral("info"), QStringLiteral("version"),
                                     QStringLiteral("capture"), QStringLiteral("capture rle"),
                                     // the V2's binary probe and screenshot request, as logged
                                     QStringLiteral("0d"), QStringLiteral("20 ee 00")};
    return allowed.contains(line);
}
} // namespace

// The data tables store their cells by metatype, so addColumn and QFETCH can carry the enum only
// because it has one.
Q_DECLARE_METATYPE(StandInFamily)

class TestIdentifyFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> m_fx;
    // Created by start(), so it is null before that call; a test must not touch it if start()
    // failed early.
    std::unique_ptr<FakeInstrument> m_vna;
    // Lines in order of arrival. The V2's binary requests show up here as hex text, which is why
    // the list of allowed commands holds such entries.
    QStringList m_heard;

    // The order matters: the settings are written before the window exists, so it comes up with
    // the chosen model, and the instrument runs before its device path is opened.
    void start(const FakeInstrument::Options& options, const QByteArray& ini) {
        m_fx = std::make_unique<WindowFixture>();
        // The caller's sections come first and must end in a line break, or the [Picture] header
        // would be glued to their last value.
        m_fx->writeIni(ini + "[Picture]\r\nResize=0\r\n"); // the instrument's own pixels
        m_fx->create();
        QVERIFY(m_fx->show());
        m_vna = std::make_unique<FakeInstrument>(options);
        m_vna->Start();
        // Connected before the port opens, so the app's first bytes are already recorded.
        connect(m_vna.get(), &FakeInstrument::LineReceived, this, [this](const QString& l) { m_heard << l; });
        m_fx->openPort(m_vna->DevicePath());
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
        QTest::mouseClick(m_fx->child<QPushButton>("captureButton"), Qt::LeftButton);
    }
    // The position in the model selector, the same numbering that modelAt() takes, here 0 to 10.
    int selected() const { return m_fx->child<HardwareGroup>("hardwareGroup")->currentIndex(); }

private slots:
    void init() { m_heard.clear(); }
    void cleanup() {
        // The window goes first, so it is not left holding a port whose other end has vanished.
        m_fx.reset();
        m_vna.reset();
    }

    // Each row starts from a selection and names the index it must end at. "said" is only a
    // fragment of the status text, so "compressed" alone is enough where the rest is of no
    // interest.
    void followsTheInstrument_data() {
        QTest::addColumn<StandInFamily>("family");
        QTest::addColumn<QString>("wrongType");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("firmware"); // empty: the family's default
        QTest::newRow("NanoVNA-F v3.1, H 4 selected")
            << StandInFamily::NanoVnaF31 << "H 4" << 0 << "layout" << QString();
        QTest::newRow("NanoVNA-F v2.2, F v3.1 selected")
            << StandInFamily::NanoVnaF22 << "F v3.1" << 1 << "NanoVNA-F v2.2 layout" << QString();
        QTest::newRow("NanoVNA-H 4, tinySA selected")
            << StandInFamily::NanoVnaH4 << "tinySA" << 2 << "compressed" << QString();
        QTest::newRow("NanoVNA-H 2.8 inch, H 4 selected")
            << StandInFamily::NanoVnaH << "H 4" << 3 << "compressed" << QString();
        QTest::newRow("tinySA, F v3.1 selected")
            << StandInFamily::TinySa << "F v3.1" << 4 << "tinySA" << QString();
        QTest::newRow("tinySA Ultra, tinySA selected")
            << StandInFamily::TinySaUltra << "tinySA" << 5 << "ZS407" << QString();
        QTest::newRow("NanoVNA V2, H 4 selected")
            << StandInFamily::NanoVnaV2 << "H 4" << 6 << "320 x 240" << QString();
        QTest::newRow("NanoVNA-X H4, tinySA selected: asked compressed, answered raw")
            << StandInFamily::NanoVnaXH4 << "tinySA" << 2
            << "NanoVNA-X firmware 0.9.102, 480 x 320; 480 x 320, raw" << QString();
        QTest::newRow("NanoVNA-X 0.9.90 on the 2.8-inch board, H 4 selected")
            << StandInFamily::NanoVnaXH << "H 4" << 3
            << "NanoVNA-X firmware 0.9.90, 320 x 240; 320 x 240, compressed"
            << "0.9.90";
        // Same family and index as the earlier tinySA Ultra row, but with its firmware named: here
        // the status must report a compressed picture.
        QTest::newRow("tinySA Ultra 1.4-252 compresses")
            << StandInFamily::TinySaUltra << "tinySA" << 5 << "480 x 320, compressed"
            << "tinySA4_v1.4-252-g2b4aa51";
        QTest::newRow("SV4401A, H 4 selected")
            << StandInFamily::Sv4401a << "H 4" << 7 << "SV4401A, 1024 x 600; 1024 x 600, raw" << QString();
        QTest::newRow("SV6301A, SV4401A selected") << StandInFamily::Sv6301a << "SV4401A" << 8
                                                   << "SV6301A, 1024 x 600; 1024 x 600, raw" << QString();
        QTest::newRow("JNCRadio VNA 3G, F v3.1 selected")
            << StandInFamily::JncVna3g << "F v3.1" << 9 << "JNCRadio VNA 3G, 800 x 480; 800 x 480, raw"
            << QString();
        // Ends at index 0 like the F v3.1 row although its screen is 800 x 480, so one model entry
        // has to cope with both instruments.
        QTest::newRow("NanoVNA-F V3, F v2.2 selected")
            << StandInFamily::NanoVnaFV3 << "F v2.2" << 0 << "NanoVNA-F v3,1 layout, 800 x 480, raw"
            << QString();
        // Only its USB product string tells a tinyPFA, and a pseudo-terminal has none: the choice stands.
        QTest::newRow("tinyPFA selected")
            << StandInFamily::TinyPfa << "tinyPFA" << 10 << "480 x 320, raw" << QString();
    }

    void followsTheInstrument() {
        QFETCH(StandInFamily, family);
        QFETCH(QString, wrongType);
        QFETCH(int, expected);
        QFETCH(QString, said);
        QFETCH(QString, firmware);
        FakeInstrument::Options options;
        options.family = family;
        options.firmwareVersion = firmware;
        options.seed = 5;
        start(options, "[VNA type]\r\nType=" + wrongType.toUtf8() + "\r\n");
        if (QTest::currentTestFailed())
            return;
        // The size is awaited before the pixels, so a picture of the wrong dimensions fails with
        // two sizes rather than a bare image mismatch.
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->picture().size(), m_vna->Screen().size(), replyTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->picture(), m_vna->Screen(), replyTimeoutMs);
        // No waiting from here on: once the picture is right, the selection, the status and the
        // saved setting must already be settled.
        QCOMPARE(selected(), expected);
        QVERIFY2(m_fx->statusText().contains(said), qPrintable(m_fx->statusText()));
        // The line break in the search text closes the name: "Type=tinySA" followed by it cannot
        // match a longer name that begins the same way.
        QVERIFY2(m_fx->iniContent().contains("Type=" + QByteArray(modelAt(expected).settingsName) + "\r\n"),
                 m_fx->iniContent().constData());
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
        for (const QString& line : m_heard)
            QVERIFY2(isAllowedCommand(line), qPrintable(line));
    }

    // 1.2.20 to 1.2.39 draw a capture argument onto their screen: none may ever be sent.
    void oldFirmwareGetsNoArgument() {
        FakeInstrument::Options options;
        options.family = StandInFamily::NanoVnaH4;
        options.firmwareVersion = QStringLiteral("1.2.29");
        // The right model is selected from the start, so only the firmware version can decide how
        // the capture is requested.
        start(options, "[VNA type]\r\nType=H 4\r\n");
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->picture(), m_vna->Screen(), replyTimeoutMs);
        QVERIFY2(m_heard.contains(QStringLiteral("version")), qPrintable(m_heard.join('|')));
        QVERIFY2(m_heard.contains(QStringLiteral("capture")), qPrintable(m_heard.join('|')));
        // QStringList::contains compares whole entries, so the plain "capture" found above does
        // not count as this one.
        QVERIFY2(!m_heard.contains(QStringLiteral("capture rle")), qPrintable(m_heard.join('|')));
        QVERIFY2(m_fx->statusText().contains(QStringLiteral("raw")), qPrintable(m_fx->statusText()));
    }

    // With Identify=0 the app has only the setting to go by, so the ini has to name the right
    // model for the picture to match.
    void identificationOffSendsOnlyCapture() {
        FakeInstrument::Options options;
        options.family = StandInFamily::NanoVnaH4;
        start(options, "[COM]\r\nIdentify=0\r\n[VNA type]\r\nType=H 4\r\n");
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->picture(), m_vna->Screen(), replyTimeoutMs);
        // Comparing the whole list also rules out "info", "version" and a second request.
        QCOMPARE(m_heard, QStringList{QStringLiteral("capture")});
    }

    // A device that answers nothing costs the probe's time once, and the choice stands.
    void silentDeviceKeepsTheManualChoice() {
        FakeInstrument::Options options;
        options.silent = true;
        start(options, "[VNA type]\r\nType=tinySA\r\n");
        if (QTest::currentTestFailed())
            return;
        // No picture will come, so the status text is the signal that the attempt is over.
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->statusText().contains(QStringLiteral("did not answer")), replyTimeoutMs);
        // 4 is the tinySA's index, as in the table above: the selection from the ini is unchanged.
        QCOMPARE(selected(), 4);
        // The bare "\r" of the probe is no command line; after it only the request went out.
        QCOMPARE(m_heard, QStringList{QStringLiteral("capture")});
    }
};

QTEST_MAIN(TestIdentifyFlow)
#include "tst_identifyflow.moc"
