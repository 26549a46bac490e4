#include "instrumentfirmware.h"

#include "capture/livepush.h"

#include "decode/encode.h"
#include "wireformats.h"

const QByteArray InstrumentFirmware::prompt = QByteArrayLiteral("ch> ");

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
    if (setup.touchReadMs >= 0)
        return setup.touchReadMs;
    return family.firmware == FirmwareKind::TinySa ? 300 : 0;
}

// Only tinySA has a long press on the touch screen.
int touchLongPressMs(const StandInFamilyInfo& family) {
    return family.firmware == FirmwareKind::TinySa ? 500 : 0;
}

QByteArray lines(const QStringList& texts) {
    QByteArray out;
    for (const QString& t : texts)
        out += t.toLatin1() + "\r\n";
    return out;
}
} // namespace

InstrumentFirmware::InstrumentFirmware(const FirmwareSetup& setup, InstrumentScreen screen)
    : m_setup(setup), m_family(standInFamilyInfo(setup.family)),
      m_version(defaultVersion(m_family, setup.version)), m_parsedVersion(m_version),
      m_screen(std::move(screen)), m_touch(touchReadMs(m_family, setup), touchLongPressMs(m_family)) {}

InstrumentFirmware::InstrumentFirmware(const FirmwareSetup& setup, quint32 seed)
    : InstrumentFirmware(setup, builtInScreen(standInFamilyInfo(setup.family), seed)) {}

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
    if (delayMs <= 0 && !out.empty())
        out.back().bytes += bytes;
    else
        out.push_back({bytes, delayMs});
}
} // namespace

void InstrumentFirmware::receiveText(char c, Output& out) {
    // The shell ends a line at CR or LF; the LF of a CR LF pair is not a line of its own.
    if (c == '\n' && m_lastWasCr) {
        m_lastWasCr = false;
        return;
    }
    m_lastWasCr = c == '\r';
    if (m_setup.stalePrompt && m_line.isEmpty())
        append(out, prompt);
    if (c == '\r' || c == '\n') {
        append(out, "\r\n");
        const QByteArray line = m_line;
        m_line.clear();
        answer(line, out);
    } else if (c == '\b' || c == '\x7f') {
        if (!m_line.isEmpty()) {
            m_line.chop(1);
            append(out, "\b \b");
        }
    } else {
        m_line.append(c);
        append(out, QByteArray(1, c));
    }
}

void InstrumentFirmware::receiveBinary(uchar c, Output& out) {
    m_binary.append(char(c));
    const uchar op = uchar(m_binary.at(0));
    if (op == 0x20 && m_binary.size() < 3)
        return;
    m_commands << QString::fromLatin1(m_binary.toHex(' '));
    if (op == 0x0D) {
        append(out, "2");
    } else if (op == 0x20 && uchar(m_binary.at(1)) == 0xEE && m_binary.at(2) == 0) {
        const QImage& img = m_screen.image();
        append(out, StandInWire::v2ScreenHeader(img.width(), img.height()));
        appendRows(StandInWire::splitRows(rawFrame(), 2 * img.width()), out);
    }
    m_binary.clear();
}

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
    QVector<QRect> changed;
    if (command == "info" && !infoText().isEmpty()) {
        append(out, infoText());
    } else if (command == "version" && shellOfD) {
        append(out, versionReply());
    } else if (command == "capture" && !m_setup.noScreenDump) {
        capture(args, out);
    } else if (command == "refresh" && hasLiveScreen()) {
        if (args.size() == 1 && (args[0] == "on" || args[0] == "off"))
            m_live = args[0] == "on";
        else
            append(out, "usage: refresh on|off\r\n");
    } else if (command == "touch" && shellOfD) {
        bool xOk = false, yOk = false;
        const int x = args.value(0).toInt(&xOk), y = args.value(1).toInt(&yOk);
        if (xOk && yOk) {
            for (const QPoint& p : m_touch.touch(QPoint(x, y), m_nowMs))
                changed << m_screen.markTouch(p.x(), p.y());
        } else {
            append(out, "usage: touch {X coordinate} {Y coordinate}\r\n");
        }
    } else if (command == "release" && shellOfD) {
        // Lifting the press changes nothing on the display: the mark stays as a record.
        bool xOk = false, yOk = false;
        const int x = args.value(0).toInt(&xOk), y = args.value(1).toInt(&yOk);
        for (const QPoint& p : m_touch.release(xOk && yOk ? std::optional<QPoint>(QPoint(x, y)) : std::nullopt, m_nowMs))
            changed << m_screen.markTouch(p.x(), p.y());
    } else {
        append(out, command + "?\r\n");
    }
    append(out, prompt);
    if (m_live)
        appendPushes(changed, out);
}

void InstrumentFirmware::capture(const QList<QByteArray>& args, Output& out) {
    if (!args.isEmpty() && m_family.firmware == FirmwareKind::NanoVnaD) {
        if (args[0] == "rle" && m_parsedVersion.sendsCompressedCapture()) {
            const auto c = StandInWire::compressedCapture(m_screen.image(), m_screen.palette());
            append(out, c.head);
            appendRows(c.rows, out);
            return;
        }
        if (m_parsedVersion.drawsCaptureArgument())
            m_screen.drawArgumentText(QString::fromLatin1(args.join(' ')));
    }
    appendRows(StandInWire::splitRows(rawFrame(), 2 * m_family.frame.width), out);
}

void InstrumentFirmware::appendRows(const std::vector<QByteArray>& rows, Output& out) const {
    for (const QByteArray& row : rows)
        append(out, row, m_setup.rowReadbackMs);
}

void InstrumentFirmware::appendPushes(const QVector<QRect>& areas, Output& out) const {
    QVector<QRect> cells;
    for (const QRect& area : areas)
        for (const QRect& cell : m_screen.cellsCovering(area))
            if (!cells.contains(cell))
                cells << cell;
    for (const QRect& cell : cells)
        append(out, encodeBulkPush(cell, m_screen.image(), pushTrailer()));
}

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
    appendPushes(m_screen.stepSweep(), out);
    // Now and then a region of one colour, which the firmware sends as a fill.
    if (++m_liveSteps % 8 == 0) {
        quint16 colour = 0;
        const QRect area = m_screen.toggleStatus(&colour);
        append(out, encodeFillPush(area, colour, pushTrailer()));
    }
    return out;
}

QByteArray InstrumentFirmware::rawFrame() const {
    FrameFormat format = m_family.frame;
    format.width = m_screen.image().width();
    format.height = m_screen.image().height();
    return encodeFrame(format, m_screen.image());
}

PushTrailer InstrumentFirmware::pushTrailer() const {
    return m_family.firmware == FirmwareKind::TinySa ? PushTrailer::Prompt : PushTrailer::PromptCrLf;
}

bool InstrumentFirmware::hasLiveScreen() const {
    return m_family.firmware == FirmwareKind::TinySa ||
           (m_family.firmware == FirmwareKind::NanoVnaD && m_parsedVersion.hasLiveScreen());
}

QByteArray InstrumentFirmware::infoText() const {
    const QString board = QString::fromLatin1(m_family.board);
    const QSize size = m_screen.image().size();
    const bool f303 = m_family.frame.width >= 480;
    switch (m_family.firmware) {
    case FirmwareKind::NanoVnaD:
        return lines({QStringLiteral("Board: ") + board, QStringLiteral("2019-2024 Copyright NanoVNA.com"),
                      QStringLiteral("based on @edy555 source"), QStringLiteral("Licensed under GPL."),
                      QStringLiteral("Version: %1 [p:%2, IF:12k, ADC:192k, Lcd:%3x%4]")
                          .arg(m_version, f303 ? QStringLiteral("401") : QStringLiteral("101"))
                          .arg(size.width())
                          .arg(size.height()),
                      QStringLiteral("Build Time: Mar 14 2024 - 10:12:45"), QStringLiteral("Kernel: 4.0.0"),
                      QStringLiteral("Compiler: GCC 7.2.1 20170904 (release)"),
                      f303 ? QStringLiteral("Architecture: ARMv7E-M Core Variant: Cortex-M4F")
                           : QStringLiteral("Architecture: ARMv6-M Core Variant: Cortex-M0"),
                      QStringLiteral("Port Info: Advanced kernel mode"),
                      f303 ? QStringLiteral("Platform: STM32F303xC Analog & DSP")
                           : QStringLiteral("Platform: STM32F072xB Entry Level Medium Density devices")});
    case FirmwareKind::TinySa:
        return lines({board, QStringLiteral("2019-2024 Copyright @Erik Kaashoek"),
                      QStringLiteral("2016-2020 Copyright @edy555"), QStringLiteral("SW licensed under GPL."),
                      QStringLiteral("Version: ") + m_version,
                      QStringLiteral("Build Time: Mar 14 2024 - 10:12:45"), QStringLiteral("Kernel: 4.0.0")});
    case FirmwareKind::NanoVnaF: {
        const QStringList own = m_family.family == StandInFamily::NanoVnaF31
                                    ? QStringList{QStringLiteral("NanoVNA-F V3"), QStringLiteral("DEEPELEC"),
                                                  QStringLiteral("Firmware 2023-06-12")}
                                    : QStringList{QStringLiteral("NanoVNA-F"), QStringLiteral("HW V2.2")};
        return lines(m_setup.infoLines.value_or(own));
    }
    case FirmwareKind::V2Binary:
        break;
    }
    return {};
}

QByteArray InstrumentFirmware::versionReply() const {
    QByteArray out = m_version.toLatin1() + "\r\n";
    if (m_family.firmware == FirmwareKind::TinySa)
        out += "HW Version:" + QByteArray(m_family.board).split(' ').last() + "\r\n";
    return out;
}
