// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decode/models.h"

#include <QSize>
#include <QString>
#include <QStringView>
#include <optional>
#include <tuple>

// A firmware release as major.minor.patch; a build between releases counts as the release it
// follows ("v1.2.29-25-g87427bf" is 1.2.29).
struct FirmwareVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    friend bool operator<(const FirmwareVersion& a, const FirmwareVersion& b) {
        return std::tie(a.major, a.minor, a.patch) < std::tie(b.major, b.minor, b.patch);
    }
    friend bool operator>=(const FirmwareVersion& a, const FirmwareVersion& b) { return !(a < b); }
    friend bool operator==(const FirmwareVersion& a, const FirmwareVersion& b) {
        return std::tie(a.major, a.minor, a.patch) == std::tie(b.major, b.minor, b.patch);
    }
};

// "v1.2.46", "1.2.29", "v1.2.29-25-g87427bf", "tinySA4_v1.4-240-gf5d5bed", "... v1.2.46 [p:401]".
std::optional<FirmwareVersion> parseFirmwareVersion(QStringView text);

// The name NanoVNA-X's "info" gives itself ("NanoVNA-X maintainer: ...").
inline constexpr char nanoVnaXName[] = "NanoVNA-X";

// What the instrument told about itself.
struct InstrumentIdentity {
    InstrumentFamily family = InstrumentFamily::Unknown;
    QString board;    // "NanoVNA-H 4", "tinySA ULTRA+ ZS407"; empty when not said
    QString firmware; // as sent: "1.2.46", "0.9.102", "tinySA4_v1.4-240-gf5d5bed"
    // Another maintainer's firmware on the family's board ("NanoVNA-X"); empty for the usual one.
    QString firmwareName;
    std::optional<FirmwareVersion> version;
    QSize screen; // empty when the replies do not tell
    std::optional<int> model;

    // Worth sending "capture rle", whose reply then shows by its header whether it came
    // compressed. Never for NanoVNA-D 1.2.17 .. 1.2.37, which paint an argument onto the screen,
    // nor where the version is uncertain.
    bool supportsCompressedCapture() const;
    bool isNanoVnaX() const;
    // "refresh" for a live screen: NanoVNA-D/H from 1.2.00, NanoVNA-X on the 4-inch board, tinySA.
    bool supportsLiveRefresh() const;
    // For the status bar: "tinySA ULTRA+ ZS407, firmware tinySA4_v1.4-240, 480 x 320".
    QString statusText() const;
};

// From the text of the replies to "info" and "version" (lines as the shell reader gives them;
// either may be empty when that command went unanswered or was refused).
InstrumentIdentity identifyFromReplies(const QString& infoReply, const QString& versionReply);

// A device that answered the probe with the V2 binary protocol's "2".
InstrumentIdentity v2Identity();

// What the USB descriptor of a serial port says, before a byte is sent.
struct UsbDescriptor {
    bool hasIds = false; // pseudo-terminals and many adapters have none
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString manufacturer;
    QString product;
};

struct UsbGuess {
    InstrumentFamily family = InstrumentFamily::Unknown;
    // Known only where the descriptor names exactly one model (not for the two NanoVNA-F
    // layouts, which only the frame tells apart).
    std::optional<int> model;
    bool outranksReplies = false; // the replies of this device's firmware name another model
};

UsbGuess guessFromUsb(const UsbDescriptor& usb);
// What the replies told, with the descriptor filling in what they did not (or correcting it,
// where the descriptor knows better).
InstrumentIdentity withUsbGuess(InstrumentIdentity replies, const UsbGuess& usb);

// The family's name as a user knows it.
QString familyName(InstrumentFamily family);
