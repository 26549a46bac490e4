// SPDX-License-Identifier: GPL-3.0-or-later
#include "instrumentfirmware.h"

#include "capture/livepush.h"
#include "capture/shellwords.h"

#include "decode/encode.h"
#include "decode/types.h"
#include "wireformats.h"

#include <QRegularExpression>

// Turns the bytes a host sends into the bytes an instrument answers, with no terminal or timer: a
// pause is just a figure noted on an output part. Bytes enter through receive(), which feeds a
// line editor or a binary parser; a finished line goes to answer(), which picks the reply by
// family and version and ends it with the prompt. Both paths share the screen. Once "refresh on"
// has set the live flag, touches, touchPass() and liveStep() also return display pushes. The
// caller has to move the clock and call those two step methods itself.
const QByteArray InstrumentFirmware::prompt = ShellWords::prompt;

namespace {
QString defaultVersion(const StandInFamilyInfo& family, const QString& given) {
    return given.isEmpty() ? QString::fromLatin1(family.defaultVersion) : given;
}

InstrumentScreen builtInScreen(const StandInFamilyInfo& family, quint32 seed) {
    return InstrumentScreen(family.frame.width, family.frame.height, family.firmware == FirmwareKind::TinySa,
                            seed);
}

// tinySA reads the remote touch when its sweep next reaches the UI, a few tenths of a second
// with the live screen on; NanoVNA-D runs "touch" in the sweep thread and reads it at once.
double touchReadMs(const StandInFamilyInfo& family, const FirmwareSetup& setup) {
    // A setup value of 0 counts as given; a negative one falls back to the family's pace.
    if (setup.touchReadMs >= 0)
        return setup.touchReadMs;
    return family.firmware == FirmwareKind::TinySa ? 300 : 0;
}

// Only tinySA has a long press on the touch screen.
int touchLongPressMs(const StandInFamilyInfo& family) {
    return family.firmware == FirmwareKind::TinySa ? 500 : 0;
}

// tinySA's "<project>_v1.4-252-g..." as one figure (1040252), 0 when it is not of that form.
int tinySaBuild(const QString& version) {
    // The pattern is not anchored, so the project name before "_v" and whatever follows the third
    // number do not matter.
    static const QRegularExpression pattern(QStringLiteral("_v(\\d+)\\.(\\d+)-(\\d+)"));
    const auto m = pattern.match(version);
    if (!m.hasMatch())
        return 0;
    // "_v1.4-252" gives (1 * 100 + 4) * 10000 + 252 = 1040252. Figures compare in release order as
    // long as the minor number stays below 100 and the last one below 10000.
    return (m.captured(1).toInt() * 100 + m.captured(2).toInt()) * 10000 + m.captured(3).toInt();
}

// NanoVNA-D's and NanoVNA-X's version line of "info", with the build's sweep and panel sizes.
QString lcdVersionLine(const QString& version, bool f303, QSize size) {
    // The first arg() fills %1 to %3 together, and each later one takes the lowest marker left, so
    // the width must come before the height.
    return QStringLiteral("Version: %1 [p:%2, IF:12k, ADC:%3, Lcd:%4x%5]")
        .arg(version, f303 ? QStringLiteral("401") : QStringLiteral("101"),
             f303 ? QStringLiteral("384k") : QStringLiteral("192k"))
        .arg(size.width())
        .arg(size.height());
}

// An empty list gives an empty array, which answer() takes to mean that the firmware has no such
// command.
QByteArray lines(const QStringList& texts) {
    QByteArray out;
    for (const QString& t : texts)
        out += t.toLatin1() + "\r\n";
    return out;
}
} // namespace

// The initialisers lean on one another: the version needs m_family, the parsed version needs
// m_version, and the touch pace needs m_family. Members are initialised in the order the class
// declares them, so that order must stay.
InstrumentFirmware::InstrumentFirmware(const FirmwareSetup& setup, InstrumentScreen screen)
    : m_setup(setup), m_family(standInFamilyInfo(setup.family)),
      m_version(defaultVersion(m_family, setup.version)), m_parsedVersion(m_version),
      m_screen(std::move(screen)), m_touch(touchReadMs(m_family, setup), touchLongPressMs(m_family)) {
    if (m_family.firmware == FirmwareKind::NanoVnaD && !m_parsedVersion.isValid())
        throw PanelError(
            QStringLiteral("A NanoVNA-D prints its version as a number such as 1.2.46, not \"%1\"")
                .arg(m_version));
    // compressesWithArgument() looks at the patch number alone for this firmware, which works
    // because everything but 0.9.x is turned away here.
    if (m_family.firmware == FirmwareKind::NanoVnaX &&
        (!m_parsedVersion.isValid() || m_parsedVersion.major() != 0 || m_parsedVersion.minor() != 9))
        throw PanelError(
            QStringLiteral("NanoVNA-X prints its version as a number such as 0.9.102, not \"%1\"")
                .arg(m_version));
    initRegisters();
    // Without card commands m_card stays unset and answer() refuses them as unknown. With an empty
    // slot the card object still exists, so the commands reach it and it gives the answer.
    if (SdCard::hasCardCommands(m_family)) {
        if (setup.noCard)
            m_card.emplace(m_family);
        else
            m_card.emplace(m_family, m_screen.image(), builtInScreen(m_family, 7).image());
        m_card->setLengthError(setup.cardLengthError);
    }
}

// The screen is built before any member exists, so the family is looked up from the setup and not
// read from m_family.
InstrumentFirmware::InstrumentFirmware(const FirmwareSetup& setup, quint32 seed)
    : InstrumentFirmware(setup, builtInScreen(standInFamilyInfo(setup.family), seed)) {}

// A call may carry part of a command or several of them. Unfinished input waits in m_line or
// m_binary for the next call.
InstrumentFirmware::Output InstrumentFirmware::receive(QByteArrayView bytes) {
    Output out;
    for (const char c : bytes) {
        if (m_family.firmware == FirmwareKind::V2Binary)
            receiveBinary(uchar(c), out);
        else
            receiveText(c, out);
    }
    return out;
}

QStringList InstrumentFirmware::takeCommands() {
    QStringList taken;
    taken.swap(m_commands);
    return taken;
}

namespace {
// Echoes and answers that follow one another without a pause go out as one part.
void append(InstrumentFirmware::Output& out, const QByteArray& bytes, double delayMs = 0) {
    // A delay comes before its part, so undelayed bytes can join the last part even if that one
    // has a delay: the prompt after a slow capture travels with the final row.
    if (delayMs <= 0 && !out.empty())
        out.back().bytes += bytes;
    else
        out.push_back({bytes, delayMs});
}
} // namespace

void InstrumentFirmware::receiveText(char c, Output& out) {
    const FirmwareKind kind = m_family.firmware;
    const bool onlyCrEndsLines = kind == FirmwareKind::NanoVnaD || kind == FirmwareKind::TinySa;
    if (!onlyCrEndsLines) {
        // NanoVNA-F and NanoVNA-X end a line at CR or LF; the LF of a CR LF pair is not a line
        // of its own.
        if (c == '\n' && m_lastWasCr) {
            m_lastWasCr = false;
            return;
        }
        // Set again for each byte that gets here, so an LF is swallowed directly after a CR and
        // nowhere else: "\r\n" is one line, "\n\n" is two.
        m_lastWasCr = c == '\r';
    }
    if (kind != FirmwareKind::NanoVnaF) {
        // NanoVNA-D, -X and tinySA drop every other control byte but backspace unechoed, and so
        // what does not fit the line buffer.
        const bool ends = c == '\r' || (!onlyCrEndsLines && c == '\n');
        // Where only CR ends a line, LF is dropped here too, so CR LF still counts once. DEL lies
        // above 0x20 and passes through to erase.
        if (!ends && c != '\b' && uchar(c) < 0x20)
            return;
        // Line ends and both erase bytes pass even when the buffer is full; otherwise a full line
        // could be neither finished nor shortened.
        const int longest = kind == FirmwareKind::TinySa ? 47 : 63;
        if (!ends && c != '\b' && c != '\x7f' && m_line.size() >= longest)
            return;
    }
    // Tested before the byte is handled, so the prompt precedes its echo. A bare Enter and a byte
    // typed after erasing everything also find the line empty.
    if (m_setup.stalePrompt && m_line.isEmpty())
        append(out, prompt);
    if (c == '\r' || (!onlyCrEndsLines && c == '\n')) {
        append(out, "\r\n");
        // The line is copied because m_line is emptied before answer() runs, ready for the next
        // command.
        const QByteArray line = m_line;
        m_line.clear();
        answer(line, out);
    } else if (c == '\b' || c == '\x7f') {
        // Erasing on an empty line echoes nothing, so the prompt on the host's display is not
        // rubbed out.
        if (!m_line.isEmpty()) {
            m_line.chop(1);
            append(out, "\b \b");
        }
    } else {
        m_line.append(c);
        append(out, QByteArray(1, c));
    }
}

// The V2 firmware's command parser: an opcode, then a fixed number of bytes (a FIFO write also
// its payload); unknown opcodes take two argument bytes and do nothing.
void InstrumentFirmware::receiveBinary(uchar c, Output& out) {
    // The needed length is worked out again after each byte, from the opcode at the front. Opcode
    // 0x21 needs 2 + 2 = 4 bytes and 0x23 needs 2 + 8 = 10. For 0x28 it stays at 3 until the count
    // byte is in, then grows by that count, so the payload is not mistaken for new opcodes.
    m_binary.append(char(c));
    const auto byteAt = [this](int i) { return uchar(m_binary.at(i)); };
    const uchar op = byteAt(0);
    qsizetype length = 3;
    if (op == 0x00 || op == 0x0D)
        length = 1;
    else if (op >= 0x10 && op <= 0x13)
        length = 2;
    else if (op >= 0x20 && op <= 0x23)
        length = 2 + (qsizetype(1) << (op - 0x20));
    else if (op == 0x28 && m_binary.size() >= 3)
        length = 3 + byteAt(2);
    if (m_binary.size() < length)
        return;
    m_commands << QString::fromLatin1(m_binary.toHex(' '));
    if (op == 0x0D) {
        append(out, "2");
    } else if (op >= 0x10 && op <= 0x13) {
        // Reads 1, 2, 4 or 8 registers for opcodes 0x10 to 0x13. The address wraps, so a read that
        // starts at 0xFF goes on at 0x00.
        QByteArray value;
        for (int i = 0; i < (1 << (op - 0x10)); ++i)
            value.append(char(m_registers[(byteAt(1) + i) & 0xFF]));
        append(out, value);
    } else if (op == 0x18) {
        // Sweep data: 32 bytes a point; the stand-in measures nothing.
        const int points = byteAt(2) ? byteAt(2) : m_registers[0x20] | (m_registers[0x21] << 8);
        // A count byte of 0 takes the number of points from registers 0x20 and 0x21, low byte
        // first. The starting value of 101 gives 32 * 101 = 3232 bytes.
        append(out, QByteArray(32 * points, '\0'));
    } else if (op >= 0x20 && op <= 0x23) {
        // The payload starts at index 2 and fills consecutive registers, wrapping after 0xFF as
        // reads do.
        for (qsizetype i = 2; i < length; ++i)
            m_registers[(byteAt(1) + i - 2) & 0xFF] = byteAt(int(i));
        // Any write to 0xEE asks for the screen, whatever the value.
        if (byteAt(1) == 0xEE) {
            // The registers are stored first and the header goes out ahead of the pixels. A row is
            // 2 * width bytes, two for each pixel.
            const QImage& img = m_screen.image();
            append(out, StandInWire::v2ScreenHeader(img.width(), img.height()));
            appendRows(StandInWire::splitRows(rawFrame(), 2 * img.width()), out);
        }
    }
    // Reached by every complete command, including those without an answer, so the next byte is
    // read as an opcode.
    m_binary.clear();
}

void InstrumentFirmware::initRegisters() {
    if (m_family.firmware != FirmwareKind::V2Binary)
        return;
    const bool lite = m_family.family == StandInFamily::LiteVna;
    m_registers[0x20] = 101;          // sweep points
    m_registers[0xF0] = 2;            // device variant
    m_registers[0xF1] = 1;            // protocol version
    m_registers[0xF2] = 2;            // board revision: V2_2
    m_registers[0xF3] = lite ? 2 : 1; // firmware major
    m_registers[0xF4] = lite ? 2 : 3; // firmware minor
    // The values run from 0x31 to 0x31 + 77 = 0x7E, so the twelve bytes at 0xD0 to 0xDB all differ
    // and none overflows.
    for (int i = 0; i < 12; ++i)
        m_registers[0xD0 + i] = uchar(0x31 + 7 * i); // the chip's unique id
}

// Runs of spaces are collapsed before splitting, so extra blanks make no empty arguments. A blank
// line still splits into one empty word, which keeps first() valid; it gets a bare prompt and is
// not logged.
void InstrumentFirmware::answer(const QByteArray& line, Output& out) {
    const QList<QByteArray> words = line.simplified().split(' ');
    const QByteArray command = words.first();
    if (command.isEmpty()) {
        append(out, prompt);
        return;
    }
    m_commands << QString::fromLatin1(line);
    const QList<QByteArray> args = words.mid(1);
    const bool shellOfD = m_family.firmware != FirmwareKind::NanoVnaF;
    // Only the firmwares with the live screen take remote touches.
    const bool touches = shellOfD && hasLiveScreen();
    QVector<QRect> changed;
    // An empty text falls through to the refusal at the end of the chain, as does any command
    // whose condition fails.
    if (command == ShellWords::info && !infoText().isEmpty()) {
        append(out, infoText());
    } else if (command == ShellWords::version && shellOfD && m_family.board) {
        append(out, versionReply());
    } else if (command == ShellWords::capture && !m_setup.noScreenDump) {
        capture(args, out);
    } else if (command == "refresh" && hasLiveScreen()) {
        // This sets the flag and pushes nothing by itself. A wrong argument leaves the flag as it
        // was.
        if (args.size() == 1 && (args[0] == "on" || args[0] == "off"))
            m_live = args[0] == "on";
        else
            append(out, "usage: refresh on|off\r\n");
    } else if (command == ShellWords::touch && touches) {
        // value() gives an empty array for a missing argument, which fails to parse and so ends in
        // the usage line.
        bool xOk = false, yOk = false;
        const int x = args.value(0).toInt(&xOk), y = args.value(1).toInt(&yOk);
        if (xOk && yOk) {
            for (const QPoint& p : m_touch.touch(QPoint(x, y), m_nowMs))
                changed << m_screen.markTouch(p.x(), p.y());
        } else {
            append(out, "usage: touch {X coordinate} {Y coordinate}\r\n");
        }
    } else if (command == ShellWords::release && touches) {
        // Lifting the press changes nothing on the display: the mark stays as a record.
        bool xOk = false, yOk = false;
        // Unlike "touch", a release without two valid numbers is accepted and passed on without a
        // position.
        const int x = args.value(0).toInt(&xOk), y = args.value(1).toInt(&yOk);
        for (const QPoint& p : m_touch.release(xOk && yOk ? std::optional<QPoint>(QPoint(x, y)) : std::nullopt, m_nowMs))
            changed << m_screen.markTouch(p.x(), p.y());
    } else if (SdCard::isCardCommand(command) && m_card) {
        append(out, m_card->answer(command, args));
    } else if ((command == ShellWords::pause || command == ShellWords::resume) && shellOfD) {
        // The sweep stops or goes on; the stand-in's screen does not sweep between steps.
    } else {
        append(out, ShellWords::refusal(command) + ShellWords::echoedLineEnd);
    }
    append(out, prompt);
    // Pushes follow the prompt, so the reply is complete before they start. With the live screen
    // off the areas are dropped, but the marks stay on the screen and show in the next capture.
    if (m_live)
        appendPushes(changed, out);
}

void InstrumentFirmware::capture(const QList<QByteArray>& args, Output& out) {
    // Any argument will do here, not just "rle"; its text is not looked at.
    if (!args.isEmpty() && compressesWithArgument()) {
        const auto c = StandInWire::compressedCapture(m_screen.image(), m_screen.palette());
        append(out, c.head);
        appendRows(c.rows, out);
        return;
    }
    // The text has to be drawn before rawFrame() reads the screen, so that this same capture shows
    // it. It applies to 1.2.17 up to 1.2.37.
    if (!args.isEmpty() && m_family.firmware == FirmwareKind::NanoVnaD &&
        m_parsedVersion.drawsCaptureArgument())
        m_screen.drawArgumentText(QString::fromLatin1(args.join(' ')));
    appendRows(StandInWire::splitRows(rawFrame(), 2 * m_family.frame.width), out);
}

// With a read-back time above 0 each row becomes a part of its own; at 0 the rows merge into the
// part before them.
void InstrumentFirmware::appendRows(const std::vector<QByteArray>& rows, Output& out) const {
    for (const QByteArray& row : rows)
        append(out, row, m_setup.rowReadbackMs);
}

// Areas are widened to whole screen cells, and a cell touched by several areas is sent once. One
// push is enough, because its pixels are read here, after all the changes were drawn.
void InstrumentFirmware::appendPushes(const QVector<QRect>& areas, Output& out) const {
    QVector<QRect> cells;
    for (const QRect& area : areas)
        for (const QRect& cell : m_screen.cellsCovering(area))
            if (!cells.contains(cell))
                cells << cell;
    for (const QRect& cell : cells)
        append(out, encodeBulkPush(cell, m_screen.image(), pushTrailer()));
}

// The touch is read and drawn even with the live screen off; just the pushes depend on it.
InstrumentFirmware::Output InstrumentFirmware::touchPass(double nowMs) {
    QVector<QRect> changed;
    for (const QPoint& p : m_touch.uiPass(nowMs))
        changed << m_screen.markTouch(p.x(), p.y());
    Output out;
    if (m_live)
        appendPushes(changed, out);
    return out;
}

InstrumentFirmware::Output InstrumentFirmware::liveStep() {
    Output out;
    if (!m_live)
        return out;
    // While the live screen is off the method has already returned, so neither the sweep nor the
    // step count moves on.
    appendPushes(m_screen.stepSweep(), out);
    // Now and then a region of one colour, which the firmware sends as a fill.
    if (++m_liveSteps % 8 == 0) {
        // Happens on steps 8, 16, 24 and so on. Turning "refresh" off does not reset the count.
        quint16 colour = 0;
        const QRect area = m_screen.toggleStatus(&colour);
        append(out, encodeFillPush(area, colour, pushTrailer()));
    }
    return out;
}

// The pixel format comes from the family but the size from the image itself, so the frame
// describes what is really encoded.
QByteArray InstrumentFirmware::rawFrame() const {
    FrameFormat format = m_family.frame;
    format.width = m_screen.image().width();
    format.height = m_screen.image().height();
    return encodeFrame(format, m_screen.image());
}

PushTrailer InstrumentFirmware::pushTrailer() const {
    return m_family.firmware == FirmwareKind::TinySa ? PushTrailer::Prompt : PushTrailer::PromptCrLf;
}

// Decides on "refresh", "touch" and "release" alike: where this is false, answer() refuses all
// three as unknown.
bool InstrumentFirmware::hasLiveScreen() const {
    switch (m_family.firmware) {
    case FirmwareKind::TinySa:
        return m_family.board != nullptr; // not known of the tinyPFA
    case FirmwareKind::NanoVnaD:
        return m_parsedVersion.hasLiveScreen();
    case FirmwareKind::NanoVnaX:
        return m_family.frame.width >= 480; // the F072 build has no remote desktop
    default:
        return false;
    }
}

bool InstrumentFirmware::compressesWithArgument() const {
    switch (m_family.firmware) {
    case FirmwareKind::NanoVnaD:
        return m_parsedVersion.sendsCompressedCapture();
    case FirmwareKind::NanoVnaX: // from 0.9.91 the argument is ignored
        // Patch 0 answers raw as well, so the compressed range is 0.9.1 to 0.9.90.
        return m_parsedVersion.patch() >= 1 && m_parsedVersion.patch() <= 90;
    case FirmwareKind::TinySa: // reported of the Ultra from 1.4-252 on
        // A version text that tinySaBuild() cannot read counts as 0 and so gets the raw capture.
        return m_family.family == StandInFamily::TinySaUltra && tinySaBuild(m_version) >= 1040252;
    default:
        return false;
    }
}

QByteArray InstrumentFirmware::infoText() const {
    if (!m_family.board)
        return {};
    const QString board = QString::fromLatin1(m_family.board);
    const QSize size = m_screen.image().size();
    // The frame width stands for the processor here: 480 or more selects the F303 texts and
    // anything narrower the F072 ones.
    const bool f303 = m_family.frame.width >= 480;
    const QString architecture = f303 ? QStringLiteral("Architecture: ARMv7E-M Core Variant: Cortex-M4F")
                                      : QStringLiteral("Architecture: ARMv6-M Core Variant: Cortex-M0");
    const QString platform = f303
                                 ? QStringLiteral("Platform: STM32F303xC Analog & DSP")
                                 : QStringLiteral("Platform: STM32F072xB Entry Level Medium Density devices");
    switch (m_family.firmware) {
    case FirmwareKind::NanoVnaX:
        return lines({QStringLiteral("Board: ") + board,
                      QStringLiteral("NanoVNA-X maintainer: @momentics <momentics@gmail.com>"),
                      lcdVersionLine(m_version, f303, size),
                      QStringLiteral("Build Time: Jan 12 2026 - 18:40:02")});
    case FirmwareKind::NanoVnaD:
        return lines({QStringLiteral("Board: ") + board,
                      QStringLiteral("2019-2024 Copyright @DiSlord (based on @edy555 source)"),
                      QStringLiteral("Licensed under GPL."),
                      QStringLiteral("  https://github.com/DiSlord/NanoVNA-D"),
                      QStringLiteral("Donate support:"), QStringLiteral("  WebMoney: Z313822869119"),
                      lcdVersionLine(m_version, f303, size),
                      QStringLiteral("Build Time: Aug 19 2025 - 20:16:44"), architecture, platform});
    case FirmwareKind::TinySa:
        return lines(
            {board, QStringLiteral("2019-2024 Copyright @Erik Kaashoek"),
             QStringLiteral("2016-2020 Copyright @edy555"),
             QStringLiteral("SW licensed under GPL. See: https://github.com/erikkaashoek/tinySA"),
             QStringLiteral("Version: ") + m_version, QStringLiteral("Build Time: Mar 14 2024 - 10:12:45"),
             QStringLiteral("Kernel: 4.0.0"),
             QStringLiteral("Compiler: GCC 7.2.1 20170904 (release) [ARM/embedded-7-branch revision 255204]"),
             architecture,
             f303 ? QStringLiteral("Port Info: Advanced kernel mode")
                  : QStringLiteral("Port Info: Preemption through NMI"),
             platform});
    case FirmwareKind::NanoVnaF:
        // Lines that are set but empty give an empty text and thus a refusal; unset ones fall back
        // to the family's board text, one line for each newline-separated piece.
        return lines(m_setup.infoLines.value_or(board.split(QLatin1Char('\n'))));
    case FirmwareKind::V2Binary:
        break;
    }
    return {};
}

QByteArray InstrumentFirmware::versionReply() const {
    QByteArray out = m_version.toLatin1() + ShellWords::echoedLineEnd;
    // Only the Ultra's build reads its hardware revision; the ZS407 also names its synthesizer.
    if (m_family.family == StandInFamily::TinySaUltra)
        out += QByteArray(ShellWords::hardwareVersion) + "V0.5.4 max2871" + ShellWords::echoedLineEnd;
    return out;
}
