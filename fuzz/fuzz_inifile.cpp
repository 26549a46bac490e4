// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: read, write one entry, read again. What was written reads back, every
// other entry reads as before, and a second write of the same content changes no byte. A second
// writer that read the file before the first wrote keeps the first one's entry.
#include "app/inifile.h"
#include "decode/types.h"
#include "scratchfile.h"

#include <QFile>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

struct Probe {
    const char16_t* section;
    const char16_t* key;
};
// {COM, Port} and {com, PORT} stand for one entry, because same() ignores case. " COM " keeps its
// spaces and counts as a different section here, so a write to it must leave COM as it was.
constexpr Probe Probes[] = {{u"COM", u"Port"},       {u"VNA type", u"Type"}, {u"Picture", u"Resize"},
                            {u"com", u"PORT"},       {u"COM", u"Baud"},      {u"", u"Port"},
                            {u"VNA type", u"Model"}, {u" COM ", u"Port"}};
constexpr size_t ProbeCount = sizeof(Probes) / sizeof(Probes[0]);

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Strips one matching pair of quotes: 'a' becomes a, while a lone quote or a mismatched pair stays
// as it is.
QString unquote(const QString& v) {
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = scratchFile("PanelSnap.ini");
    FuzzedDataProvider fdp(data, size);
    const Probe& target = Probes[fdp.ConsumeIntegralInRange<size_t>(0, ProbeCount - 1)];
    const Probe& later = Probes[fdp.ConsumeIntegralInRange<size_t>(0, ProbeCount - 1)];
    const std::string valueBytes = fdp.ConsumeRandomLengthString(64);
    const std::string fileBytes = fdp.ConsumeRemainingBytesAsString();
    const QString section = QString::fromUtf16(target.section);
    const QString key = QString::fromUtf16(target.key);
    const QString value = QString::fromUtf8(valueBytes.data(), qsizetype(valueBytes.size()));
    const QByteArray content(fileBytes.data(), qsizetype(fileBytes.size()));
    const QString missing = QStringLiteral("\x01missing");

    // A write that changes nothing leaves the file alone, so a file from an earlier run must
    // not stand in for this one's.
    QFile::remove(path);
    const IniFile before(path, content);
    IniFile ini(path, content);
    try {
        ini.writeString(section, key, value);
    } catch (const PanelError&) {
        FUZZ_CHECK(value.contains(u'\r') || value.contains(u'\n'));
        FUZZ_CHECK(ini.serialize() == before.serialize());
        return 0;
    }
    FUZZ_CHECK(!value.contains(u'\r') && !value.contains(u'\n'));

    const bool saved = QFile::exists(path);
    if (!saved)
        FUZZ_CHECK(ini.serialize() == before.serialize());
    const IniFile again = saved ? IniFile(path) : IniFile(path, ini.serialize());
    FUZZ_CHECK(again.serialize() == ini.serialize());
    for (const Probe& p : Probes) {
        const QString s = QString::fromUtf16(p.section);
        const QString k = QString::fromUtf16(p.key);
        const QString expected =
            same(s, section) && same(k, key) ? unquote(value.trimmed()) : before.readString(s, k, missing);
        FUZZ_CHECK(again.readString(s, k, missing) == expected);
    }

    const QString laterSection = QString::fromUtf16(later.section);
    const QString laterKey = QString::fromUtf16(later.key);
    if (!saved || (same(laterSection, section) && same(laterKey, key)))
        return 0;
    IniFile stale(path, content);
    stale.writeString(laterSection, laterKey, QStringLiteral("later"));
    const IniFile merged(path);
    FUZZ_CHECK(merged.readString(laterSection, laterKey, missing) == QStringLiteral("later"));
    FUZZ_CHECK(merged.readString(section, key, missing) == unquote(value.trimmed()));
    return 0;
}
