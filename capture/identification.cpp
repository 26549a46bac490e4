// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/identification.h"

#include "capture/shellwords.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Works out which instrument is connected from its text replies and its USB descriptor, and what
// that instrument can do. identifyFromReplies() cuts the replies into trimmed lines, drops
// refusals, settles the family and derives screen and model from it. withUsbGuess() fills the gaps
// in such an identity, or overrides it, with what guessFromUsb() found in the id table. The
// capability checks read family, firmware name, version and screen, so they give a useful answer
// only on an identity that has been filled in.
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
    // Only a lone line counts: a longer reply in which some line ends in "?" is kept. The size
    // test also guards first() against an empty list.
    return lines.size() == 1 && lines.first().endsWith(QLatin1Char('?'));
}

// Returns the rest of the first line that starts with the key, so "Board: NanoVNA-H 4" gives
// "NanoVNA-H 4" for "Board:". A missing key and a key without a value both give an empty string.
QString afterKey(const QStringList& lines, QLatin1String key) {
    for (const QString& line : lines)
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed();
    return {};
}

QString firstToken(const QString& text) {
    return text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

// The model whose own name appears in "info" (SV4401A, NanoVNA-F_V3), where one does.
std::optional<int> modelNamedIn(const QStringList& info) {
    // The table's order decides: the first model whose name occurs anywhere in a line wins, so a
    // name contained in another one depends on its place.
    for (int i = 0; i < modelCount(); ++i) {
        const char* name = modelAt(i).infoName;
        if (!name)
            continue;
        for (const QString& line : info)
            if (line.contains(QLatin1String(name)))
                return i;
    }
    return std::nullopt;
}

// "Lcd:480x320" gives 480 by 320. Without a match the default QSize is returned, whose isEmpty()
// is true, and the caller tests for that.
QSize lcdSize(const QString& text) {
    static const QRegularExpression lcd(QStringLiteral("Lcd:\\s*(\\d{1,4})\\s*x\\s*(\\d{1,4})"));
    const auto m = lcd.match(text);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toInt(), m.captured(2).toInt()};
}

} // namespace

// Takes the first number that fits, and a missing third part counts as 0: "1.2.38-5-gabc1234"
// gives 1.2.38 and "tinySA4_v1.4-143" gives 1.4.0. Text without such a number gives nullopt, not
// version 0.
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

bool InstrumentIdentity::isNanoVnaX() const {
    return family == InstrumentFamily::NanoVnaDH && firmwareName == QLatin1String(nanoVnaXName);
}

bool InstrumentIdentity::supportsCompressedCapture() const {
    switch (family) {
    case InstrumentFamily::NanoVnaDH:
        // NanoVNA-X numbers its own releases (0.9.x); none of them paints the argument.
        if (isNanoVnaX())
            return true;
        // A version that could not be read counts as too old.
        return version && *version >= FirmwareVersion{1, 2, 38};
    case InstrumentFamily::TinySa:
    case InstrumentFamily::TinyPfa:
        return true; // never painted: older firmware ignores the argument
    default:
        return false;
    }
}

bool InstrumentIdentity::supportsLiveRefresh() const {
    if (family == InstrumentFamily::TinySa)
        return true;
    // Has to be decided before the version test below, which a 0.9.x release number would fail. It
    // relies on the screen size being set already.
    if (isNanoVnaX()) // only the F303 build has the remote desktop
        return screen == QSize(480, 320);
    return family == InstrumentFamily::NanoVnaDH && version && *version >= FirmwareVersion{1, 2, 0};
}

// Joins only the parts that are known. Board "NanoVNA-H 4" with firmware "1.2.40-3-gabc1234" and a
// 480 by 320 screen gives "NanoVNA-H 4, firmware 1.2.40-3, 480 x 320".
QString InstrumentIdentity::statusText() const {
    QStringList parts;
    parts << (board.isEmpty() ? familyName(family) : board);
    const QString own = firmwareName.isEmpty() ? QString() : firmwareName + QLatin1Char(' ');
    if (!firmware.isEmpty()) {
        // The commit hash of a build between releases means nothing to a user.
        static const QRegularExpression hash(QStringLiteral("-g[0-9a-f]{4,}$"));
        // remove() changes the string it is called on, so it works on a copy and the stored
        // firmware keeps its hash.
        parts << QStringLiteral("%1firmware %2").arg(own, QString(firmware).remove(hash));
    } else if (!own.isEmpty()) {
        parts << own + QStringLiteral("firmware");
    }
    if (!screen.isEmpty())
        parts << QStringLiteral("%1 x %2").arg(screen.width()).arg(screen.height());
    return parts.join(QStringLiteral(", "));
}

// Goes from the most specific evidence to the least: a model's own name, the board line, a tinySA
// name, then words anywhere in the info reply. If nothing fits, the family stays Unknown.
InstrumentIdentity identifyFromReplies(const QString& infoReply, const QString& versionReply) {
    InstrumentIdentity id;
    QStringList info = linesOf(infoReply);
    QStringList version = linesOf(versionReply);
    // An uncleared refusal would pass for content: "version?" would become the firmware name.
    if (isRefusal(info))
        info.clear();
    if (isRefusal(version))
        version.clear();

    // tinySA's `version` adds a "HW Version:" line after the firmware's.
    const QString versionLine = version.isEmpty() ? QString() : version.first();
    const QString infoVersion = afterKey(info, QLatin1String("Version:"));
    // The version reply comes first and the "Version:" line of info stands in for it. Only the
    // first word is kept, as more fields may follow on the line.
    id.firmware = firstToken(versionLine.isEmpty() ? infoVersion : versionLine);
    id.version = parseFirmwareVersion(id.firmware);

    const QString board = afterKey(info, QLatin1String("Board:"));
    const QString firstInfo = info.isEmpty() ? QString() : info.first();
    const std::optional<int> named = modelNamedIn(info);
    if (named) {
        id.family = modelAt(*named).family;
    } else if (!board.isEmpty() && board.startsWith(QLatin1String("NanoVNA"))) {
        // "NanoVNA-F" also begins with "NanoVNA", so it has to be told apart inside this branch.
        id.family = board.startsWith(QLatin1String("NanoVNA-F")) ? InstrumentFamily::NanoVnaF
                                                                 : InstrumentFamily::NanoVnaDH;
        id.board = board;
        // NanoVNA-X keeps NanoVNA-D's board line; its maintainer line tells it apart.
        for (const QString& line : info)
            if (line.startsWith(QLatin1String(nanoVnaXName) + QLatin1Char(' ')))
                id.firmwareName = QLatin1String(nanoVnaXName);
    } else if (firstInfo.startsWith(QLatin1String("tinySA")) ||
               id.firmware.startsWith(QLatin1String("tinySA"))) {
        id.family = InstrumentFamily::TinySa;
        // When only the firmware gave the tinySA away, the board stays empty and statusText()
        // falls back to the family name.
        if (firstInfo.startsWith(QLatin1String("tinySA")))
            id.board = firstInfo;
    } else if (infoReply.contains(QLatin1String("NanoVNA-F")) ||
               infoReply.contains(QLatin1String("DEEPELEC"))) {
        id.family = InstrumentFamily::NanoVnaF;
    }

    switch (id.family) {
    case InstrumentFamily::NanoVnaDH:
        // The size is looked for in info's own version line, even when the firmware name came from
        // the version reply.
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
    case InstrumentFamily::Unknown:
        // The first word of an unrecognised reply need not be a firmware name, so it is dropped
        // and statusText() does not show it.
        id.firmware.clear();
        id.version.reset();
        break;
    default:
        break;
    }
    if (named) {
        id.model = named;
        if (id.board.isEmpty())
            id.board = QLatin1String(modelAt(*named).caption);
        // The model table's size replaces the one the switch chose by family.
        id.screen = QSize(modelAt(*named).width(), modelAt(*named).height());
    } else if (id.family != InstrumentFamily::Unknown) {
        // The two NanoVNA-F layouts share one size: only the frame tells them apart.
        id.model = findModel(id.family, id.screen);
    }
    return id;
}

// Sets the family and the model looked up from it alone. Board, firmware and screen stay empty, so
// statusText() shows just the family name.
InstrumentIdentity v2Identity() {
    InstrumentIdentity id;
    id.family = InstrumentFamily::V2;
    id.model = findModel(id.family);
    return id;
}

// The first table entry that fits wins, so among entries with the same vendor and product id the
// order matters. A null product or manufacturer in an entry matches any device.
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
            using Match = InstrumentUsbId::Match;
            const bool fits = id.productMatch == Match::Exact    ? product == name
                              : id.productMatch == Match::Prefix ? product.startsWith(name)
                                                                 : product.contains(name);
            if (!fits)
                continue;
        }
        // The manufacturer is compared without regard to case, unlike the product name above.
        if (id.manufacturer && manufacturer.compare(QLatin1String(id.manufacturer), Qt::CaseInsensitive) != 0)
            continue;
        // Without a screen the family alone may name the model (a V2 names its size in each reply).
        return {id.family, findModel(id.family, id.screen), id.outranksReplies};
    }
    return {};
}

InstrumentIdentity withUsbGuess(InstrumentIdentity id, const UsbGuess& usb) {
    // For these ids the USB family and model replace what the replies said. Board and screen
    // follow only when the model is known; firmware and version are kept from the replies.
    if (usb.outranksReplies && usb.family != InstrumentFamily::Unknown) {
        id.family = usb.family;
        id.model = usb.model;
        if (usb.model) {
            const ModelInfo& m = modelAt(*usb.model);
            id.board = QLatin1String(m.caption);
            id.screen = QSize(m.width(), m.height());
        }
        return id;
    }
    // Otherwise USB only fills gaps: a family found in the replies stays, even if the USB guess
    // differs.
    if (id.family == InstrumentFamily::Unknown)
        id.family = usb.family;
    if (!id.model)
        id.model = usb.model;
    return id;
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
    case InstrumentFamily::Sysjoint:
        return QStringLiteral("SV4401A / SV6301A");
    case InstrumentFamily::JncRadio:
        return QStringLiteral("JNCRadio VNA 3G");
    case InstrumentFamily::TinyPfa:
        return QStringLiteral("tinyPFA");
    case InstrumentFamily::Unknown:
        break;
    }
    // Unknown ends up here, and so would a value without a case of its own.
    return QStringLiteral("Unknown instrument");
}
