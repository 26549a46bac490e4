// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/livepush.h"

#include "firmwarerelease.h"
#include "instrumentscreen.h"
#include "remotetouch.h"
#include "sdcard.h"
#include "standinfamily.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <optional>
#include <vector>

struct FirmwareSetup {
    StandInFamily family = StandInFamily::NanoVnaH4;
    QString version; // empty: the family's default
    // NanoVNA-F's answer to "info", one entry a line; unset: the family's own lines,
    // empty: "info?" as firmware without the command says.
    std::optional<QStringList> infoLines;
    double rowReadbackMs = 0; // read-back time before each row of a capture
    bool stalePrompt = false; // a leftover "ch> " ahead of each echoed line
    bool noScreenDump = false;
    bool noCard = false;     // the card slot is empty
    int cardLengthError = 0; // see SdCard::setLengthError
    // How long the UI takes to read a remote touch; negative: the family's own pace.
    double touchReadMs = -1;
};

// The firmware's side of the wire as plain logic: bytes in, the bytes it answers out, so tests
// check the exchange without a terminal. It keeps the screen the instrument shows.
class InstrumentFirmware {
public:
    // Bytes to send once `delayMs` has passed (the display read-back before a row).
    struct Part {
        QByteArray bytes;
        double delayMs = 0;
    };
    using Output = std::vector<Part>;

    InstrumentFirmware(const FirmwareSetup& setup, InstrumentScreen screen);
    // With the family's built-in screen.
    explicit InstrumentFirmware(const FirmwareSetup& setup, quint32 seed = 1);

    Output receive(QByteArrayView bytes);
    // Lines completed since the last call; for the binary protocol each command in hex
    // ("0d", "20 ee 00") and every byte it ignored on its own ("69").
    QStringList takeCommands();

    bool isLive() const { return m_live; }
    // The time the next bytes arrive at, for the touch level's pace.
    void setClock(double nowMs) { m_nowMs = nowMs; }
    // A pass of the UI loop: reads the touch level; the pushes of what it changed.
    Output touchPass(double nowMs);
    std::optional<double> nextTouchPassMs() const { return m_touch.nextPassMs(); }
    QVector<RemoteTouch::Felt> takeFeltTouches() { return m_touch.takeFelt(); }
    // One step of the animated display: the pushes it causes; nothing unless "refresh on".
    Output liveStep();

    const InstrumentScreen& screen() const { return m_screen; }
    // The SD card, for families whose firmware has the commands.
    const std::optional<SdCard>& card() const { return m_card; }
    const StandInFamilyInfo& family() const { return m_family; }
    const QString& versionText() const { return m_version; }
    // The pixel bytes of a raw capture of the current screen.
    QByteArray rawFrame() const;
    // What ends each push: "ch> \r\n" on NanoVNA-D, "ch> " on tinySA.
    PushTrailer pushTrailer() const;

    static const QByteArray prompt;

private:
    void receiveText(char c, Output& out);
    void receiveBinary(uchar c, Output& out);
    void answer(const QByteArray& line, Output& out);
    void capture(const QList<QByteArray>& args, Output& out);
    void appendRows(const std::vector<QByteArray>& rows, Output& out) const;
    void appendPushes(const QVector<QRect>& areas, Output& out) const;
    QByteArray infoText() const;
    QByteArray versionReply() const;
    bool hasLiveScreen() const;
    bool compressesWithArgument() const;
    void initRegisters();

    FirmwareSetup m_setup;
    const StandInFamilyInfo& m_family;
    QString m_version;
    FirmwareRelease m_parsedVersion;
    InstrumentScreen m_screen;
    QByteArray m_line;
    QByteArray m_binary; // an unfinished binary command
    uchar m_registers[256] = {}; // the V2 register file
    bool m_lastWasCr = false;
    bool m_live = false;
    int m_liveSteps = 0;
    QStringList m_commands;
    RemoteTouch m_touch;
    std::optional<SdCard> m_card;
    double m_nowMs = 0;
};
