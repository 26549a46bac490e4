// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/identification.h"
#include "capture/shellwords.h"

#include <QTest>

namespace {

// Reply texts as the shell reader gives them: lines joined by "\n", as the firmware prints them.
const QString h4Info = QStringLiteral("Board: NanoVNA-H 4\n"
                                      "2019-2024 Copyright @DiSlord (based on @edy555 source)\n"
                                      "Licensed under GPL.\n"
                                      "  https://github.com/DiSlord/NanoVNA-D\n"
                                      "Donate support:\n"
                                      "  WebMoney: Z313822869119\n"
                                      "Version: 1.2.46 [p:401, IF:12k, ADC:384k, Lcd:480x320]\n"
                                      "Build Time: Aug 19 2025 - 20:16:44\n"
                                      "Architecture: ARMv7E-M Core Variant: Cortex-M4F\n"
                                      "Platform: STM32F303xC Analog & DSP");
// Has the same board line as xSmallInfo but no maintainer line, and that difference decides
// whether live refresh is expected.
const QString smallInfo = QStringLiteral("Board: NanoVNA\n"
                                         "2019-2023 Copyright @DiSlord (based on @edy555 source)\n"
                                         "Licensed under GPL.\n"
                                         "Version: 1.2.29 [p:101, IF:12k, ADC:192k, Lcd:320x240]\n"
                                         "Architecture: ARMv6-M Core Variant: Cortex-M0");
// The version here carries a leading "v" and a git-describe tail, so the same text exercises both
// the number parsing and the shortening done for the status line.
const QString oldHInfo =
    QStringLiteral("Board: NanoVNA-H\n"
                   "2019-2022 Copyright NanoVNA.com\n"
                   "Version: v1.2.29-25-g87427bf [p:101, IF:12k, ADC:384k, Lcd:320x240]\n"
                   "Platform: STM32F072");
// There is no "Board:" line and no Lcd field, so the 480 x 320 expected for this reply has to
// follow from the name or the version text.
const QString ultraInfo = QStringLiteral("tinySA ULTRA+ ZS407\n"
                                         "2019-2024 Copyright @Erik Kaashoek\n"
                                         "2016-2020 Copyright @edy555\n"
                                         "SW licensed under GPL. See: https://github.com/erikkaashoek/tinySA\n"
                                         "Version: tinySA4_v1.4-240-gf5d5bed\n"
                                         "Platform: STM32F303");
// NanoVNA-X prints four lines; its board line is NanoVNA-D's.
const QString xH4Info = QStringLiteral("Board: NanoVNA-H 4\n"
                                       "NanoVNA-X maintainer: @momentics <momentics@gmail.com>\n"
                                       "Version: 0.9.102 [p:401, IF:12k, ADC:384k, Lcd:480x320]\n"
                                       "Build Time: Jan 12 2026 - 18:40:02");
// Only the maintainer line tells this reply from a NanoVNA-D one, since the board line and the
// bracketed fields have the same form.
const QString xSmallInfo = QStringLiteral("Board: NanoVNA\n"
                                          "NanoVNA-X maintainer: @momentics <momentics@gmail.com>\n"
                                          "Version: 0.9.90 [p:101, IF:12k, ADC:192k, Lcd:320x240]\n"
                                          "Build Time: Dec  9 2025 - 08:01:30");
// The first line holds a number of its own, v0.3, which must not be taken for the firmware version
// 1.4 further down.
const QString tinySaInfo = QStringLiteral("tinySA v0.3ZS304\n"
                                          "2019-2024 Copyright @Erik Kaashoek\n"
                                          "Version: tinySA_v1.4-240-gf5d5bed");

// Looks the index up by settings name, so the rows don't depend on the order of the model table.
// An unknown name gives -1, the value the rows also use for "no model", so a name must be spelled
// exactly as in the table.
int modelNamed(const char* settingsName) {
    return findModelBySettingsName(QString::fromLatin1(settingsName)).value_or(-1);
}

} // namespace

// QTest columns store their values through Qt's meta-type system, which this makes UsbDescriptor
// known to. The macro specialises a Qt template and therefore has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(UsbDescriptor)

class TestIdentification : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: the one ending in _data fills the table, then its namesake runs
    // once for each row. Renaming one without the other breaks the pair, and QFETCH then finds no
    // data. A slot with no _data partner runs once.
    void firmwareVersions_data();
    void firmwareVersions();
    void replies_data();
    void replies();
    void compressedCaptureGate_data();
    void compressedCaptureGate();
    void usbDescriptors_data();
    void usbDescriptors();
    void descriptorAndReplies_data();
    void descriptorAndReplies();
    void v2ProbeAnswer();
    void everyUsbIdIsAnInstruments();
};

void TestIdentification::firmwareVersions_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("major"); // -1: no version
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("patch");
    QTest::newRow("release") << "v1.2.46" << 1 << 2 << 46;
    QTest::newRow("release without v") << "1.2.29" << 1 << 2 << 29;
    // Only the three dotted numbers count; the 25 commits after the release don't change the
    // result, so this build compares equal to 1.2.29.
    QTest::newRow("build between releases") << "v1.2.29-25-g87427bf" << 1 << 2 << 29;
    // The 4 in "tinySA4" is not the major version, and the missing third number becomes 0 instead
    // of being filled from the 240 after the dash.
    QTest::newRow("tinySA Ultra build") << "tinySA4_v1.4-240-gf5d5bed" << 1 << 4 << 0;
    QTest::newRow("info's Version line") << "Version: v1.2.46 [p:401, Lcd:480x320]" << 1 << 2 << 46;
    QTest::newRow("no number") << "version?" << -1 << 0 << 0;
    QTest::newRow("empty") << "" << -1 << 0 << 0;
}

void TestIdentification::firmwareVersions() {
    QFETCH(QString, text);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, patch);
    const auto version = parseFirmwareVersion(text);
    // The -1 in the major column means that parsing must fail. QCOMPARE leaves the function on a
    // mismatch, so a version that is wrongly missing is reported here.
    QCOMPARE(version.has_value(), major >= 0);
    // Rows without a version stop here, as there is nothing to dereference. The parentheses around
    // the braced value keep the preprocessor from splitting it at its commas into extra macro
    // arguments.
    if (version)
        QCOMPARE(*version, (FirmwareVersion{major, minor, patch}));
}

// Each row gives the two reply texts and everything identifyFromReplies() should derive from them.
// A model of -1 means that no table entry fits, which still allows a known family and screen size.
void TestIdentification::replies_data() {
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("version");
    QTest::addColumn<InstrumentFamily>("family");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("liveRefresh");
    QTest::addColumn<QString>("status");
    const auto dh = InstrumentFamily::NanoVnaDH, tinySa = InstrumentFamily::TinySa;
    QTest::newRow("NanoVNA-H 4 on D 1.2.46")
        << h4Info << "1.2.46" << dh << QSize(480, 320) << modelNamed("H 4") << true
        << "NanoVNA-H 4, firmware 1.2.46, 480 x 320";
    QTest::newRow("2.8-inch board on D 1.2.29")
        << smallInfo << "1.2.29" << dh << QSize(320, 240) << modelNamed("Tavro") << true
        << "NanoVNA, firmware 1.2.29, 320 x 240";
    // The status keeps the "v" and the commit count but drops the hash: "v1.2.29-25-g87427bf" is
    // shown as "v1.2.29-25".
    QTest::newRow("a git-describe version, as other builds print")
        << oldHInfo << "v1.2.29-25-g87427bf" << dh << QSize(320, 240) << modelNamed("Tavro") << true
        << "NanoVNA-H, firmware v1.2.29-25, 320 x 240";
    QTest::newRow("version unanswered: info's Version line counts")
        << h4Info << "version?" << dh << QSize(480, 320) << modelNamed("H 4") << true
        << "NanoVNA-H 4, firmware 1.2.46, 480 x 320";
    // With no Lcd field the size must come from the board name, here 480 x 320 for the H 4. Live
    // refresh is expected to be off at 1.0.45, though it is on at 1.2.29 above.
    QTest::newRow("old firmware without Lcd field, 4-inch board")
        << "Board: NanoVNA-H 4\nVersion: 1.0.45"
        << "1.0.45" << dh << QSize(480, 320) << modelNamed("H 4") << false
        << "NanoVNA-H 4, firmware 1.0.45, 480 x 320";
    QTest::newRow("original NanoVNA without Lcd field")
        << "Board: NanoVNA\nVersion: 1.0.3"
        << "1.0.3" << dh << QSize(320, 240) << modelNamed("Tavro") << false
        << "NanoVNA, firmware 1.0.3, 320 x 240";
    // The version reply has a second line with a hardware number, V0.5.4. The status must show the
    // firmware from the first line only.
    QTest::newRow("tinySA ULTRA+ ZS407")
        << ultraInfo << "tinySA4_v1.4-240-gf5d5bed\nHW Version:V0.5.4 max2871" << tinySa << QSize(480, 320)
        << modelNamed("tinySA Ultra") << true << "tinySA ULTRA+ ZS407, firmware tinySA4_v1.4-240, 480 x 320";
    // An empty version reply leaves the firmware part out of the status altogether, and live
    // refresh is still expected: for this family it doesn't hang on a known version number.
    QTest::newRow("tinySA ULTRA ZS405, version unanswered")
        << "tinySA ULTRA ZS405"
        << "" << tinySa << QSize(480, 320) << modelNamed("tinySA Ultra") << true
        << "tinySA ULTRA ZS405, 480 x 320";
    QTest::newRow("tinySA basic") << tinySaInfo << "tinySA_v1.4-240-gf5d5bed" << tinySa
                                  << QSize(320, 240) << modelNamed("tinySA") << true
                                  << "tinySA v0.3ZS304, firmware tinySA_v1.4-240, 320 x 240";
    // The version text alone has to settle family, model and size here: "tinySA4" leads to the
    // Ultra entry, while the displayed name falls back to plain "tinySA" because no model line was
    // read.
    QTest::newRow("tinySA4 firmware, model line unanswered")
        << "info?"
        << "tinySA4_v1.4-240-gf5d5bed" << tinySa << QSize(480, 320) << modelNamed("tinySA Ultra") << true
        << "tinySA, firmware tinySA4_v1.4-240, 480 x 320";
    // Compare the 1.0.45 row above, where a higher number means no live refresh. The maintainer
    // line puts this firmware on a numbering of its own, and the status names it as NanoVNA-X.
    QTest::newRow("NanoVNA-X on the 4-inch board: pushes despite its 0.9 number")
        << xH4Info << "0.9.102" << dh << QSize(480, 320) << modelNamed("H 4") << true
        << "NanoVNA-H 4, NanoVNA-X firmware 0.9.102, 480 x 320";
    QTest::newRow("NanoVNA-X on the 2.8-inch board: no refresh command")
        << xSmallInfo << "0.9.90" << dh << QSize(320, 240) << modelNamed("Tavro") << false
        << "NanoVNA, NanoVNA-X firmware 0.9.90, 320 x 240";
    QTest::newRow("SV4401A by name") << "SV4401A\nsn: 1234"
                                     << "version?" << InstrumentFamily::Sysjoint << QSize(1024, 600)
                                     << modelNamed("SV4401A") << false << "SV4401A, 1024 x 600";
    // The name is found inside a longer line, and the status shows just the name without the word
    // "Model".
    QTest::newRow("SV6301A by name") << "Model SV6301A"
                                     << "" << InstrumentFamily::Sysjoint << QSize(1024, 600)
                                     << modelNamed("SV6301A") << false << "SV6301A, 1024 x 600";
    // The reply joins the words with underscores; the status is expected with blanks.
    QTest::newRow("JNCRadio VNA 3G by name")
        << "JNCRadio_VNA_3G"
        << "version?" << InstrumentFamily::JncRadio << QSize(800, 480) << modelNamed("JNCRadio VNA 3G")
        << false << "JNCRadio VNA 3G, 800 x 480";
    // The settings name "F v3.1" and the status text "v3,1" are separate strings and each is
    // compared exactly, so the comma matters.
    QTest::newRow("NanoVNA-F V3 names its layout")
        << "NanoVNA-F_V3\nDEEPELEC"
        << "version?" << InstrumentFamily::NanoVnaF << QSize(800, 480) << modelNamed("F v3.1") << false
        << "NanoVNA-F v3,1, 800 x 480";
    // Without the V3 the reply doesn't settle which layout applies, so the model stays empty, yet
    // the family is enough to give 800 x 480.
    QTest::newRow("NanoVNA-F named by its maker")
        << "Model: NanoVNA-F\nDEEPELEC"
        << "" << InstrumentFamily::NanoVnaF << QSize(800, 480) << -1 << false << "NanoVNA-F, 800 x 480";
    // A default QSize() is the invalid size -1 x -1, not 0 x 0, so an unknown instrument must
    // leave its screen size unset.
    QTest::newRow("both refused") << "info?"
                                  << "version?" << InstrumentFamily::Unknown << QSize() << -1 << false
                                  << "Unknown instrument";
    // A readable version number is no proof of an instrument: 1.2.3 appears in both replies, but
    // neither family nor firmware may be reported.
    QTest::newRow("unrecognised lines")
        << "Hello\nWorld 1.2.3"
        << "Some 1.2.3" << InstrumentFamily::Unknown << QSize() << -1 << false << "Unknown instrument";
}

void TestIdentification::replies() {
    QFETCH(QString, info);
    QFETCH(QString, version);
    QFETCH(InstrumentFamily, family);
    QFETCH(QSize, screen);
    QFETCH(int, model);
    QFETCH(bool, liveRefresh);
    QFETCH(QString, status);
    const InstrumentIdentity id = identifyFromReplies(info, version);
    QCOMPARE(id.family, family);
    QCOMPARE(id.screen, screen);
    QCOMPARE(id.model.value_or(-1), model);
    QCOMPARE(id.supportsLiveRefresh(), liveRefresh);
    QCOMPARE(id.statusText(), status);
    // Cross-checks the table against the identity: the entry found must have the same width and
    // height as the reported screen. Rows without a model skip this, such as the NanoVNA-F one
    // that knows its size only.
    if (id.model)
        QCOMPARE(QSize(modelAt(*id.model).width(), modelAt(*id.model).height()), screen);
}

// The rows around 1.2.38 pin the limit for NanoVNA-D: 1.2.37 must be refused and 1.2.38 accepted.
// The other rows check that this limit isn't applied to firmware with a different numbering.
void TestIdentification::compressedCaptureGate_data() {
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("compressed");
    // Holds no Version line, so in the rows using it the version can come from the second reply
    // alone.
    const QString board = QStringLiteral("Board: NanoVNA-H 4\n");
    QTest::newRow("D 1.2.46") << h4Info << "1.2.46" << true;
    QTest::newRow("D 1.2.40, first release with rle") << board << "1.2.40" << true;
    QTest::newRow("D 1.2.38, first build with rle") << board << "1.2.38" << true;
    QTest::newRow("D 1.3.0") << board << "1.3.0" << true;
    QTest::newRow("D 1.2.37 paints the argument") << board << "1.2.37" << false;
    QTest::newRow("D 1.2.29 paints the argument") << oldHInfo << "v1.2.29-25-g87427bf" << false;
    QTest::newRow("D 1.2.17 paints the argument") << board << "1.2.17" << false;
    QTest::newRow("D 1.1.99") << board << "1.1.99" << false;
    // When no number can be read, the answer has to be no, because the firmware might be one that
    // paints the argument.
    QTest::newRow("D without a version") << board << "version?" << false;
    QTest::newRow("X 0.9.102, raw by header") << xH4Info << "0.9.102" << true;
    QTest::newRow("X 0.9.1") << xSmallInfo << "0.9.1" << true;
    // The same 0.9.102 is accepted two rows up. Without the maintainer line it is judged by
    // NanoVNA-D numbers, where 0.9 lies below 1.2.38.
    QTest::newRow("a D board line and a 0.9 number, no X line") << board << "0.9.102" << false;
    QTest::newRow("tinySA Ultra 1.4-240, raw by header") << ultraInfo << "tinySA4_v1.4-240-gf5d5bed" << true;
    QTest::newRow("tinySA basic never paints") << tinySaInfo << "tinySA_v1.4-240-gf5d5bed" << true;
    QTest::newRow("SV4401A") << "SV4401A"
                             << "" << false;
    // 2.0.0 is above the limit, but a number says nothing until the family is known.
    QTest::newRow("unknown firmware claiming 2.0") << "info?"
                                                   << "v2.0.0" << false;
}

void TestIdentification::compressedCaptureGate() {
    QFETCH(QString, info);
    QFETCH(QString, version);
    QFETCH(bool, compressed);
    QCOMPARE(identifyFromReplies(info, version).supportsCompressedCapture(), compressed);
}

void TestIdentification::usbDescriptors_data() {
    QTest::addColumn<UsbDescriptor>("usb");
    QTest::addColumn<InstrumentFamily>("family");
    QTest::addColumn<int>("model");
    // Fixes the ids to 0483:5740, which the rows below share across several families, so that only
    // the two strings can tell the instruments apart.
    const auto st = [](const char* manufacturer, const char* product) {
        return UsbDescriptor{true, 0x0483, 0x5740, QString::fromLatin1(manufacturer),
                             QString::fromLatin1(product)};
    };
    QTest::newRow("NanoVNA-H4") << st("nanovna.com", "NanoVNA-H4") << InstrumentFamily::NanoVnaDH
                                << modelNamed("H 4");
    QTest::newRow("NanoVNA-H") << st("nanovna.com", "NanoVNA-H") << InstrumentFamily::NanoVnaDH
                               << modelNamed("Tavro");
    QTest::newRow("tinySA4") << st("tinysa.org", "tinySA4") << InstrumentFamily::TinySa
                             << modelNamed("tinySA Ultra");
    QTest::newRow("tinySA") << st("tinysa.org", "tinySA") << InstrumentFamily::TinySa << modelNamed("tinySA");
    // This row and the next show that either string suffices: first the product with no maker,
    // then the maker with a generic product. Both give the family but no model, even where the
    // product string says V3.
    QTest::newRow("NanoVNA-F product") << st("", "NanoVNA-F V3") << InstrumentFamily::NanoVnaF << -1;
    QTest::newRow("DEEPELEC maker") << st("DEEPELEC", "Virtual COM Port") << InstrumentFamily::NanoVnaF << -1;
    // The shared ids prove nothing by themselves, so generic strings must leave the family
    // unknown.
    QTest::newRow("ST ids, another product")
        << st("STMicroelectronics", "Virtual COM Port") << InstrumentFamily::Unknown << -1;
    // Here and in the next row the strings are empty, so the ids alone must lead to both family
    // and model.
    QTest::newRow("V2 ids") << UsbDescriptor{true, 0x04B4, 0x0008, {}, {}} << InstrumentFamily::V2
                            << modelNamed("V2");
    QTest::newRow("tinySA Ultra ids") << UsbDescriptor{true, 0x1781, 0x0A44, {}, {}}
                                      << InstrumentFamily::TinySa << modelNamed("tinySA Ultra");
    QTest::newRow("tinyPFA product") << st("tinysa.org", "tinyPFA") << InstrumentFamily::TinyPfa
                                     << modelNamed("tinyPFA");
    QTest::newRow("pseudo-terminal") << UsbDescriptor{} << InstrumentFamily::Unknown << -1;
    // The reverse case: a matching product string counts for nothing when the ids are not an
    // instrument's.
    QTest::newRow("product string of another vendor's ids")
        << UsbDescriptor{true, 0x1A86, 0x7523, {}, QStringLiteral("tinySA4")} << InstrumentFamily::Unknown
        << -1;
}

void TestIdentification::usbDescriptors() {
    QFETCH(UsbDescriptor, usb);
    QFETCH(InstrumentFamily, family);
    QFETCH(int, model);
    const UsbGuess guess = guessFromUsb(usb);
    QCOMPARE(guess.family, family);
    QCOMPARE(guess.model.value_or(-1), model);
}

// What the probe makes of the descriptor and the replies together.
void TestIdentification::descriptorAndReplies_data() {
    QTest::addColumn<UsbDescriptor>("usb");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("status");
    // This descriptor and the next differ only in the product string, so that string alone decides
    // whether the tinySA's replies are overruled.
    const UsbDescriptor pfa{true, 0x0483, 0x5740, QStringLiteral("tinysa.org"), QStringLiteral("tinyPFA")};
    const UsbDescriptor ultra{true, 0x0483, 0x5740, QStringLiteral("tinysa.org"), QStringLiteral("tinySA4")};
    // Its firmware is the tinySA's: whatever the replies call it, the descriptor knows better.
    QTest::newRow("tinyPFA answering as a tinySA")
        << pfa << ultraInfo << "tinySA4_v1.4-240-gf5d5bed" << modelNamed("tinyPFA")
        << "tinyPFA, firmware tinySA4_v1.4-240, 480 x 320";
    // With neither reply recognised, name and screen size must both come from the model that the
    // descriptor points to.
    QTest::newRow("tinyPFA, nothing answered") << pfa << "info?"
                                               << "version?" << modelNamed("tinyPFA") << "tinyPFA, 480 x 320";
    // When both sides agree on the model, the replies' more exact name "ULTRA+ ZS407" has to
    // survive in the status.
    QTest::newRow("tinySA4 descriptor, replies agree")
        << ultra << ultraInfo << "tinySA4_v1.4-240-gf5d5bed" << modelNamed("tinySA Ultra")
        << "tinySA ULTRA+ ZS407, firmware tinySA4_v1.4-240, 480 x 320";
    // The replies outrank an ordinary descriptor: the SV4401A reportedly has the V2's ids.
    QTest::newRow("V2 ids, SV4401A shell") << UsbDescriptor{true, 0x04B4, 0x0008, {}, {}} << "SV4401A"
                                           << "" << modelNamed("SV4401A") << "SV4401A, 1024 x 600";
    // Empty replies leave the ids as the only clue, and the status then carries neither firmware
    // nor screen size.
    QTest::newRow("V2 ids, nothing answered") << UsbDescriptor{true, 0x04B4, 0x0008, {}, {}} << ""
                                              << "" << modelNamed("V2") << "NanoVNA V2 / LiteVNA";
}

void TestIdentification::descriptorAndReplies() {
    QFETCH(UsbDescriptor, usb);
    QFETCH(QString, info);
    QFETCH(QString, version);
    QFETCH(int, model);
    QFETCH(QString, status);
    // The replies are evaluated by themselves first; the descriptor's guess is then merged into
    // that result, which is where the precedence between the two is settled.
    const InstrumentIdentity id = withUsbGuess(identifyFromReplies(info, version), guessFromUsb(usb));
    QCOMPARE(id.model.value_or(-1), model);
    // Uses the row's model as a table index, so a row in this table has to name a real model and
    // can't use -1. The family must match the merged model, not the one the replies suggested.
    QCOMPARE(id.family, modelAt(model).family);
    QCOMPARE(id.statusText(), status);
}

// This identity is built without any reply text. Its status must equal the one that the bare V2
// ids give in the last row of descriptorAndReplies_data().
void TestIdentification::v2ProbeAnswer() {
    const InstrumentIdentity id = v2Identity();
    QCOMPARE(id.model.value_or(-1), modelNamed("V2"));
    QCOMPARE(modelAt(*id.model).protocol, WireProtocol::V2Binary);
    QVERIFY(!id.supportsCompressedCapture());
    QCOMPARE(id.statusText(), QStringLiteral("NanoVNA V2 / LiteVNA"));
}

// The serial setup dialog puts every port with one of these ids first.
void TestIdentification::everyUsbIdIsAnInstruments() {
    for (const InstrumentUsbId& id : instrumentUsbIds()) {
        QVERIFY(isInstrumentUsbId(id.vendorId, id.productId));
        // Turns the table entry back into the descriptor such a device would present. An entry
        // added to the table that guessFromUsb() assigns to another family, or to none, fails
        // here.
        const UsbDescriptor usb{true, id.vendorId, id.productId, QString::fromLatin1(id.manufacturer),
                                QString::fromLatin1(id.product)};
        QCOMPARE(guessFromUsb(usb).family, id.family);
    }
    // The loop can't notice an entry that has been removed, so these two id pairs are checked by
    // value.
    QVERIFY(isInstrumentUsbId(0x1781, 0x0A44));
    QVERIFY(isInstrumentUsbId(0x04B4, 0x0008));
    QVERIFY(!isInstrumentUsbId(0x1A86, 0x7523)); // a USB serial adapter
}

// Expands to main(), which makes this file a test program of its own. The .moc include has to come
// after the class, because Q_OBJECT is used in a .cpp file and the generated code needs the full
// definition.
QTEST_MAIN(TestIdentification)
#include "tst_identification.moc"
