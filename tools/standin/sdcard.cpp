// SPDX-License-Identifier: GPL-3.0-or-later
#include "sdcard.h"

#include "decode/rgb565.h"
#include "wireformats.h"

#include <QRegularExpression>
#include <QtEndian>
#include <cmath>

namespace {
// Writes the low byte first whatever the host's byte order, as both the BMP and the little-endian
// TIFF below need. putU32() builds on it.
void putU16(QByteArray& out, quint16 v) {
    out.append(char(v & 0xFF)).append(char(v >> 8));
}
void putU32(QByteArray& out, quint32 v) {
    putU16(out, quint16(v & 0xFFFF));
    putU16(out, quint16(v >> 16));
}
// One 12-byte TIFF directory entry. Writing a SHORT as a 32-bit little-endian value puts it in the
// first two bytes of the value field, where TIFF expects it. nanoVnaXTiff() relies on this layout.
void putEntry(QByteArray& out, quint16 tag, quint16 type, quint32 count, quint32 value) {
    putU16(out, tag);
    putU16(out, type);
    putU32(out, count);
    putU32(out, value);
}

// FatFs wildcards, in any letter case.
bool matches(const QString& pattern, const QString& name) {
    // The conversion returns an expression without anchors, so they are added below; the group
    // makes them hold for the whole expression. "*.bmp" thus matches "a.bmp" but not "a.bmp.txt".
    const QString expression = QRegularExpression::wildcardToRegularExpression(
        pattern, QRegularExpression::UnanchoredWildcardConversion);
    return QRegularExpression(QStringLiteral("^(?:%1)$").arg(expression),
                              QRegularExpression::CaseInsensitiveOption)
        .match(name)
        .hasMatch();
}

// A one-port sweep as the firmware writes it: 9 decimals, a blank before positive numbers.
QByteArray touchstone(int points) {
    // Needs at least 2 points, since the step divides by points - 1. With 101 points the
    // frequencies run from 50 kHz to 900 MHz in steps of 8999500 Hz, and the magnitude falls from
    // 0.999 to about 0.405.
    QByteArray out = "!File created by NanoVNA\r\n# Hz S RI R 50\r\n";
    const auto number = [](double v) {
        return (v >= 0 ? QByteArray(" ") : QByteArray()) + QByteArray::number(v, 'f', 9);
    };
    for (int i = 0; i < points; ++i) {
        const double hz = 50e3 + i * (900e6 - 50e3) / (points - 1);
        const double phase = -hz / 150e6;
        const double magnitude = 0.999 - 0.6 * i / points;
        out += QByteArray::number(qint64(hz)) + ' ' + number(magnitude * std::cos(phase)) + ' ' +
               number(magnitude * std::sin(phase)) + "\r\n";
    }
    return out;
}

// A floor of -90 with one peak a third of the way along: with 450 points, point 150 reaches -30.
// Like touchstone(), it needs at least 2 points.
QByteArray spectrumCsv(int points) {
    QByteArray out;
    for (int i = 0; i < points; ++i) {
        const double hz = 100e3 + i * (800e6 - 100e3) / (points - 1);
        const double level = -90.0 + 60.0 * std::exp(-std::pow((i - points / 3.0) / 6.0, 2));
        out += QByteArray::number(hz, 'f', 3) + ',' + QByteArray::number(level, 'f', 3) + "\r\n";
    }
    return out;
}
} // namespace

namespace StandInFiles {

// An uncompressed 16-bit bitmap. Rows are written without padding, so the width must be even to
// meet BMP's 4-byte row alignment. At 480x320 the pixels take 307200 bytes and the file 307322.
QByteArray screenshotBmp(const QImage& screen) {
    const int w = screen.width(), h = screen.height();
    const quint32 pixelBytes = quint32(2 * w * h);
    QByteArray out;
    out += "BM";
    // 14 bytes of file header and 108 of info header put the pixels at 122, the number given again
    // as their offset below.
    putU32(out, 122 + pixelBytes);
    putU32(out, 0);
    putU32(out, 122);
    putU32(out, 108);
    putU32(out, quint32(w));
    // A positive height means that the bottom row comes first, which is why the pixel loop runs
    // from h - 1 down to 0.
    putU32(out, quint32(h));
    putU16(out, 1);
    putU16(out, 16);
    putU32(out, 3); // BI_BITFIELDS
    putU32(out, pixelBytes);
    putU32(out, 0x0EC4);
    putU32(out, 0x0EC4);
    putU32(out, 0);
    putU32(out, 0);
    // The masks for red, green, blue and alpha, in this order; alpha 0 means the pixels carry
    // none.
    for (const quint32 mask : {0xF800u, 0x07E0u, 0x001Fu, 0u})
        putU32(out, mask);
    // The little-endian form of the sRGB tag. With it the endpoints and gammas are not used, but
    // their 48 bytes must be there to fill the header to 108.
    out += "BGRs";
    out += QByteArray(36 + 12, '\0'); // endpoints, gammas
    const QImage rgb = screen.convertToFormat(QImage::Format_RGB32);
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x)
            putU16(out, rgbToRgb565(row[x]));
    }
    return out;
}

// The offsets are fixed by the layout: 8 bytes of header, 2 of entry count, 7 entries of 12 and 4
// for the next directory make 98. The three bit depths stand there, and the pixels follow at 104.
// Another entry would move both offsets by 12.
QByteArray screenshotTiff(const QImage& screen) {
    const int w = screen.width(), h = screen.height();
    QByteArray out("II");
    putU16(out, 42);
    putU32(out, 8);
    putU16(out, 7);
    putEntry(out, 256, 3, 1, quint32(w)); // ImageWidth, SHORT
    putEntry(out, 257, 3, 1, quint32(h)); // ImageLength
    putEntry(out, 258, 3, 3, 98);         // BitsPerSample, at offset 98
    putEntry(out, 259, 3, 1, 32773);      // PackBits
    putEntry(out, 262, 3, 1, 2);          // RGB
    putEntry(out, 273, 4, 1, 104);        // StripOffsets
    putEntry(out, 277, 3, 1, 3);          // SamplesPerPixel
    // No further directory follows.
    putU32(out, 0);
    for (int i = 0; i < 3; ++i)
        putU16(out, 8);
    const QImage rgb = screen.convertToFormat(QImage::Format_RGB32);
    QByteArray row(3 * w, '\0');
    for (int y = 0; y < h; ++y) {
        const QRgb* pixels = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // v1.2.46 widens 565 with zero low bits.
            const quint16 c = rgbToRgb565(pixels[x]);
            // The low bits stay 0, so white, 0xFFFF, becomes 248, 252, 248 and not 255 throughout.
            row[3 * x] = char((c >> 11) << 3);
            row[3 * x + 1] = char(((c >> 5) & 0x3F) << 2);
            row[3 * x + 2] = char((c & 0x1F) << 3);
        }
        // Each row is packed on its own, as TIFF requires of PackBits, so no run crosses from one
        // row to the next.
        out += StandInWire::packBitsRow(reinterpret_cast<const uchar*>(row.constData()), int(row.size()));
    }
    return out;
}

QByteArray nanoVnaXTiff(const QImage& screen) {
    QByteArray tiff = screenshotTiff(screen);
    for (int entry : {0, 1}) { // ImageWidth, ImageLength
        // 10 skips the header and the entry count. Within an entry the type is at 2 and the value
        // at 8; the value is read as 16 bits and written back as 32 to suit type 4, LONG.
        char* at = tiff.data() + 10 + 12 * entry;
        qToLittleEndian<quint16>(4, at + 2);
        qToLittleEndian<quint32>(qFromLittleEndian<quint16>(at + 8), at + 8);
    }
    return tiff.remove(98, 6);
}

} // namespace StandInFiles

// Among the tinySA models, the frame width separates those with card commands: 480 or more has
// them.
bool SdCard::hasCardCommands(const StandInFamilyInfo& family) {
    return family.firmware == FirmwareKind::NanoVnaD || family.firmware == FirmwareKind::NanoVnaX ||
           (family.firmware == FirmwareKind::TinySa && family.frame.width >= 480);
}

bool SdCard::isCardCommand(const QByteArray& command) {
    return command == "sd_list" || command == "sd_read" || command == "sd_delete";
}

// An empty slot: card commands with correct arguments then answer "no card". The other constructor
// starts from this one and puts the card in.
SdCard::SdCard(const StandInFamilyInfo& family)
    : m_tinySa(family.firmware == FirmwareKind::TinySa),
      m_nanoVnaX(family.firmware == FirmwareKind::NanoVnaX), m_inserted(false) {}

// The screens are encoded here, once, so later changes to the display do not alter the files on
// the card.
SdCard::SdCard(const StandInFamilyInfo& family, const QImage& screen, const QImage& otherScreen)
    : SdCard(family) {
    m_inserted = true;
    const bool longNames = family.frame.width >= 480;
    if (m_tinySa) {
        m_files.push_back({QStringLiteral("SA_250102_101112.bmp"), StandInFiles::screenshotBmp(screen)});
        m_files.push_back({QStringLiteral("SA_250102_101530.bmp"), StandInFiles::screenshotBmp(otherScreen)});
        m_files.push_back({QStringLiteral("SA_250102_101544.csv"), spectrumCsv(450)});
    } else if (longNames) {
        m_files.push_back({QStringLiteral("VNA_250102_101112.bmp"), StandInFiles::screenshotBmp(screen)});
        m_files.push_back(
            {QStringLiteral("VNA_250102_101530.bmp"), StandInFiles::screenshotBmp(otherScreen)});
        m_files.push_back({QStringLiteral("VNA_250102_101544.s1p"), touchstone(101)});
        // The expert setting that saves TIFF instead.
        m_files.push_back(
            {QStringLiteral("VNA_250102_101602.tif"),
             m_nanoVnaX ? StandInFiles::nanoVnaXTiff(screen) : StandInFiles::screenshotTiff(screen)});
    } else {
        // No long names on the 2.8-inch build: the FAT date-time word, stored in upper case.
        m_files.push_back({QStringLiteral("5A225166.BMP"), StandInFiles::screenshotBmp(screen)});
        // The second half of the name is the FAT time: 0x51EF is hour 10, minute 15 and 15
        // two-second units, so 10:15:30, the same moment as 101530 in the long names.
        m_files.push_back({QStringLiteral("5A2251EF.BMP"), StandInFiles::screenshotBmp(otherScreen)});
        m_files.push_back({QStringLiteral("5A2251F6.S1P"), touchstone(101)});
    }
}

// Ignores letter case, as FAT does. The pointer leads into m_files and holds only until that list
// changes.
const SdCard::File* SdCard::find(const QString& name) const {
    for (const File& f : m_files)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// The code appears only in tinySA's reply: "err: (3) no card" there, "err: no card" on the others.
QByteArray SdCard::error(int fatfsCode, const char* what) const {
    // tinySA names the FatFs result code; NanoVNA-D does not.
    if (m_tinySa)
        return QByteArray("err: (") + QByteArray::number(fatfsCode) + ") " + what + "\r\n";
    return QByteArray("err: ") + what + "\r\n";
}

// Anything but the first two commands is taken as a deletion, so callers must check with
// isCardCommand() first.
QByteArray SdCard::answer(const QByteArray& command, const QList<QByteArray>& args) {
    if (command == "sd_list")
        return list(args);
    if (command == "sd_read")
        return read(args);
    return remove(args);
}

// Sizes listed here are the true ones; m_lengthError affects only what read() announces.
QByteArray SdCard::list(const QList<QByteArray>& args) const {
    if (args.size() > 1)
        return "usage: sd_list {pattern}\r\n";
    if (!m_inserted)
        return error(3, "no card");
    // The default pattern matches only names with a dot, which all the files put on the card have.
    const QString pattern = args.isEmpty() ? QStringLiteral("*.*") : QString::fromLatin1(args[0]);
    QByteArray out;
    for (const File& f : m_files)
        if (matches(pattern, f.name))
            out += f.name.toLatin1() + ' ' + QByteArray::number(f.bytes.size()) + "\r\n";
    return out;
}

QByteArray SdCard::read(const QList<QByteArray>& args) const {
    if (args.size() != 1)
        return m_tinySa ? "usage: usage: sd_read {filename}\r\n" : "usage: sd_read {filename}\r\n";
    if (!m_inserted)
        return error(3, "no card");
    const File* f = find(QString::fromLatin1(args[0]));
    if (!f)
        return error(4, "no file");
    QByteArray out(4, '\0');
    // The length goes ahead of the data as 4 little-endian bytes. With an error of -10, a file of
    // 1000 bytes announces 990 and still sends 1000. The lower limit of 0 keeps a large negative
    // error from wrapping to a huge unsigned number.
    qToLittleEndian<quint32>(quint32(std::max<qint64>(0, f->bytes.size() + m_lengthError)), out.data());
    return out + f->bytes;
}

// tinySA takes a pattern and answers with one line per deleted file, so no match gives an empty
// reply. The others take one exact name and report success or failure.
QByteArray SdCard::remove(const QList<QByteArray>& args) {
    if (args.size() != 1)
        return "usage: sd_delete {filename}\r\n";
    if (!m_inserted)
        return error(3, "no card");
    const QString given = QString::fromLatin1(args[0]);
    QByteArray out;
    if (!m_tinySa) {
        // One file, no wildcards; the reply repeats the name as given.
        const File* f = find(given);
        // Turns the pointer from find() into an iterator. After the erase f no longer leads to the
        // deleted file, so the reply below only tests it for null.
        if (f)
            m_files.erase(m_files.begin() + (f - m_files.data()));
        return "delete: " + args[0] + (f ? " OK\r\n" : " err\r\n");
    }
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (matches(given, it->name)) {
            out += "delete: " + it->name.toLatin1() + " OK\r\n";
            // erase() returns the next file, so the iterator advances only in the other branch;
            // advancing here too would skip one.
            it = m_files.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}
