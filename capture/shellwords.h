// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decode/models.h"

#include <QByteArray>
#include <QSize>
#include <vector>

// The words the instruments' text shells speak, and how their USB devices name themselves. The
// app, the command line and the stand-in all take them from here, so a firmware that words
// something differently is met in one place.
namespace ShellWords {
// Printed after every reply; the shell then waits for the next line.
inline constexpr char prompt[] = "ch> ";
// Only a carriage return ends a line (NanoVNA-D and tinySA drop a bare line feed); the shell
// echoes it as CR LF.
inline constexpr char lineEnd[] = "\r";
inline constexpr char echoedLineEnd[] = "\r\n";

inline constexpr char capture[] = "capture";
// Any argument asks NanoVNA-D 1.2.38+, NanoVNA-X up to 0.9.90 and tinySA Ultra 1.4-252+ for
// the compressed screen; the others that take it send raw, so the reply's header decides.
inline constexpr char captureCompressed[] = "capture rle";
inline constexpr char info[] = "info";
inline constexpr char version[] = "version";
inline constexpr char refreshOn[] = "refresh on";
inline constexpr char refreshOff[] = "refresh off";
inline constexpr char touch[] = "touch";
inline constexpr char release[] = "release";
inline constexpr char pause[] = "pause";
inline constexpr char resume[] = "resume";
// The tinySA Ultra's second line of "version".
inline constexpr char hardwareVersion[] = "HW Version:";

// A command as it is sent, and as the shell echoes it back.
inline QByteArray line(const QByteArray& command) {
    return command + lineEnd;
}
inline QByteArray echo(const QByteArray& command) {
    return command + echoedLineEnd;
}
// What a shell answers to a command it does not know: the first word and a question mark.
inline QByteArray refusal(const QByteArray& word) {
    return word + '?';
}
} // namespace ShellWords

// How an instrument's USB device names itself.
struct InstrumentUsbId {
    quint16 vendorId;
    quint16 productId;
    // The descriptor's product string, when these ids are shared: nullptr for any.
    const char* product;
    enum class Match { Exact, Prefix, Contains } productMatch;
    // The descriptor's manufacturer (any letter case), where that is what tells; nullptr for any.
    const char* manufacturer;
    InstrumentFamily family;
    // The screen, where the ids tell it; empty where only the instrument's replies do.
    QSize screen;
    // The descriptor outranks the shell's replies: a tinyPFA runs tinySA firmware.
    bool outranksReplies = false;
};

// Specific entries first: the first that matches a descriptor wins.
inline const std::vector<InstrumentUsbId>& instrumentUsbIds() {
    using F = InstrumentFamily;
    constexpr auto exact = InstrumentUsbId::Match::Exact, prefix = InstrumentUsbId::Match::Prefix,
                   contains = InstrumentUsbId::Match::Contains;
    // ST's generic serial-port ids, which NanoVNA-D/H, NanoVNA-F and tinySA all report.
    constexpr quint16 st = 0x0483, stSerial = 0x5740;
    static const std::vector<InstrumentUsbId> table{
        {st, stSerial, "NanoVNA-H4", exact, nullptr, F::NanoVnaDH, QSize(480, 320)},
        {st, stSerial, "NanoVNA-H", exact, nullptr, F::NanoVnaDH, QSize(320, 240)},
        {st, stSerial, "tinyPFA", contains, nullptr, F::TinyPfa, QSize(480, 320), true},
        {st, stSerial, "tinySA4", exact, nullptr, F::TinySa, QSize(480, 320)},
        {st, stSerial, "tinySA", exact, nullptr, F::TinySa, QSize(320, 240)},
        {st, stSerial, "NanoVNA-F", prefix, nullptr, F::NanoVnaF, QSize()},
        {st, stSerial, nullptr, exact, "DEEPELEC", F::NanoVnaF, QSize()},
        // Reported for a tinySA Ultra+ ZS407 on newer firmware.
        {0x1781, 0x0A44, nullptr, exact, nullptr, F::TinySa, QSize(480, 320)},
        // Cypress ids that NanoVNA V2 / LiteVNA boards report (and, reportedly, the SV4401A, whose
        // text shell the probe then meets).
        {0x04B4, 0x0008, nullptr, exact, nullptr, F::V2, QSize()},
    };
    return table;
}

// Whether any instrument reports these ids (whatever its descriptor's strings say).
inline bool isInstrumentUsbId(quint16 vendorId, quint16 productId) {
    for (const InstrumentUsbId& id : instrumentUsbIds())
        if (id.vendorId == vendorId && id.productId == productId)
            return true;
    return false;
}
