// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/identification.h"

#include "capture/shellwords.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QStringList linesOf(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            lines << t;
    }
    return lines;
}

// "info?" and the like: the shell did not know the command.
bool isRefusal(const QStringList& lines) {
    return lines.size() == 1 && lines.first().endsWith(QLatin1Char('?'));
}

QString afterKey(const QStringList& lines, QLatin1String key) {
    for (const QString& line : lines)
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed();
    return {};
}

QString firstToken(const QString& text) {
    return text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

QSize lcdSize(const QString& text) {
    static const QRegularExpression lcd(QStringLiteral("Lcd:\\s*(\\d{1,4})\\s*x\\s*(\\d{1,4})"));
    const auto m = lcd.match(text);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toInt(), m.captured(2).toInt()};
}

} // namespace

std::optional<FirmwareVersion> parseFirmwareVersion(QStringView text) {
    // The number follows the start, a space or the "tinySA4_" of tinySA builds.
    static const QRegularExpression number(
        QStringLiteral("(?:^|[\\s_:])v?(\\d{1,4})\\.(\\d{1,4})(?:\\.(\\d{1,4}))?"));
    const auto m = number.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    return FirmwareVersion{m.captured(1).toInt(), m.captured(2).toInt(),
                           m.hasCaptured(3) ? m.captured(3).toInt() : 0};
}

bool InstrumentIdentity::supportsCompressedCapture() const {
    return family == InstrumentFamily::NanoVnaDH && version && *version >= FirmwareVersion{1, 2, 40};
}

bool InstrumentIdentity::supportsLiveRefresh() const {
    if (family == InstrumentFamily::TinySa)
        return true;
    return family == InstrumentFamily::NanoVnaDH && version && *version >= FirmwareVersion{1, 2, 0};
}

QString InstrumentIdentity::statusText() const {
    QStringList parts;
    parts << (board.isEmpty() ? familyName(family) : board);
    if (!firmware.isEmpty()) {
        // The commit hash of a build between releases means nothing to a user.
        static const QRegularExpression hash(QStringLiteral("-g[0-9a-f]{4,}$"));
        parts << QStringLiteral("firmware %1").arg(QString(firmware).remove(hash));
    }
    if (!screen.isEmpty())
        parts << QStringLiteral("%1 x %2").arg(screen.width()).arg(screen.height());
    return parts.join(QStringLiteral(", "));
}

InstrumentIdentity identifyFromReplies(const QString& infoReply, const QString& versionReply) {
    InstrumentIdentity id;
    QStringList info = linesOf(infoReply);
    QStringList version = linesOf(versionReply);
    if (isRefusal(info))
        info.clear();
    if (isRefusal(version))
        version.clear();

    // tinySA's `version` adds a "HW Version:" line after the firmware's.
    const QString versionLine = version.isEmpty() ? QString() : version.first();
    const QString infoVersion = afterKey(info, QLatin1String("Version:"));
    id.firmware = firstToken(versionLine.isEmpty() ? infoVersion : versionLine);
    id.version = parseFirmwareVersion(id.firmware);

    const QString board = afterKey(info, QLatin1String("Board:"));
    const QString firstInfo = info.isEmpty() ? QString() : info.first();
    if (!board.isEmpty() && board.startsWith(QLatin1String("NanoVNA"))) {
        id.family = board.startsWith(QLatin1String("NanoVNA-F")) ? InstrumentFamily::NanoVnaF
                                                                 : InstrumentFamily::NanoVnaDH;
        id.board = board;
    } else if (firstInfo.startsWith(QLatin1String("tinySA")) ||
               id.firmware.startsWith(QLatin1String("tinySA"))) {
        id.family = InstrumentFamily::TinySa;
        if (firstInfo.startsWith(QLatin1String("tinySA")))
            id.board = firstInfo;
    } else if (infoReply.contains(QLatin1String("NanoVNA-F")) ||
               infoReply.contains(QLatin1String("DEEPELEC"))) {
        id.family = InstrumentFamily::NanoVnaF;
    }

    switch (id.family) {
    case InstrumentFamily::NanoVnaDH:
        id.screen = lcdSize(infoVersion);
        // Firmware without the Lcd field: only the 4-inch board has the larger panel.
        if (id.screen.isEmpty())
            id.screen = id.board.contains(QLatin1String(" 4")) ? QSize(480, 320) : QSize(320, 240);
        break;
    case InstrumentFamily::TinySa: {
        // No size field: the Ultra's firmware is "tinySA4" and its model line says ULTRA.
        const bool ultra = id.firmware.startsWith(QLatin1String("tinySA4")) ||
                           id.board.contains(QLatin1String("ULTRA"), Qt::CaseInsensitive);
        id.screen = ultra ? QSize(480, 320) : QSize(320, 240);
        break;
    }
    case InstrumentFamily::NanoVnaF:
        id.screen = QSize(800, 480);
        break;
    default:
        id.firmware.clear();
        id.version.reset();
        break;
    }
    // The two NanoVNA-F layouts share one size: only the frame tells them apart.
    if (id.family != InstrumentFamily::Unknown)
        id.model = findModel(id.family, id.screen);
    return id;
}

InstrumentIdentity v2Identity() {
    InstrumentIdentity id;
    id.family = InstrumentFamily::V2;
    id.model = findModel(id.family);
    return id;
}

UsbGuess guessFromUsb(const UsbDescriptor& usb) {
    if (!usb.hasIds)
        return {};
    const QString product = usb.product.trimmed();
    const QString manufacturer = usb.manufacturer.trimmed();
    for (const InstrumentUsbId& id : instrumentUsbIds()) {
        if (id.vendorId != usb.vendorId || id.productId != usb.productId)
            continue;
        if (id.product) {
            const QLatin1String name(id.product);
            if (id.productPrefix ? !product.startsWith(name) : product != name)
                continue;
        }
        if (id.manufacturer && manufacturer.compare(QLatin1String(id.manufacturer), Qt::CaseInsensitive) != 0)
            continue;
        // Without a screen the family alone may name the model (a V2 names its size in each reply).
        return {id.family, findModel(id.family, id.screen)};
    }
    return {};
}

QString familyName(InstrumentFamily family) {
    switch (family) {
    case InstrumentFamily::NanoVnaDH:
        return QStringLiteral("NanoVNA-D/H");
    case InstrumentFamily::TinySa:
        return QStringLiteral("tinySA");
    case InstrumentFamily::NanoVnaF:
        return QStringLiteral("NanoVNA-F");
    case InstrumentFamily::V2:
        return QStringLiteral("NanoVNA V2 / LiteVNA");
    case InstrumentFamily::Unknown:
        break;
    }
    return QStringLiteral("Unknown instrument");
}
