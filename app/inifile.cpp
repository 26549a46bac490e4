// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/inifile.h"

#include "app/safefile.h"
#include "decode/types.h"

#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <cstring>

namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString unquote(const QString& v) {
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

bool isUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ignored = decoder(bytes);
    return !decoder.hasError();
}

// A mark that an editor put after some blank lines or spaces is still the file's mark.
QByteArray withoutByteOrderMark(const QByteArray& bytes) {
    qsizetype at = 0;
    while (at < bytes.size() && bytes[at] != '\0' && std::strchr(" \t\r\n\v\f", bytes[at]))
        ++at;
    if (bytes.mid(at, 3) != "\xEF\xBB\xBF")
        return bytes;
    QByteArray out = bytes;
    out.remove(at, 3);
    return out;
}

bool hasLineBreak(const QString& text) {
    return text.contains(u'\r') || text.contains(u'\n');
}

// A write holds the lock for milliseconds; a holder that died is seen at once by its process id,
// one on another machine (a shared home folder) after the stale time.
constexpr int lockWaitMs = 5000;
constexpr int staleLockMs = 15000;

} // namespace

IniFile::IniFile(const QString& fileName) : m_fileName(fileName) {
    QFile f(fileName);
    if (f.open(QIODevice::ReadOnly))
        parse(f.readAll());
}

IniFile::IniFile(const QString& fileName, const QByteArray& content) : m_fileName(fileName) {
    parse(content);
}

void IniFile::reread() {
    QFile f(m_fileName);
    if (!f.open(QIODevice::ReadOnly))
        return; // none yet (or gone): written from what is in memory
    m_leading.clear();
    m_sections.clear();
    parse(f.readAll());
}

void IniFile::parse(const QByteArray& bytes) {
    const QByteArray content = withoutByteOrderMark(bytes);
    // Not UTF-8: then surely Latin-1, the only other thing older copies and editors wrote.
    m_latin1 = !isUtf8(content);
    const QString text = m_latin1 ? QString::fromLatin1(content) : QString::fromUtf8(content);
    std::vector<Line>* current = &m_leading;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (QString line : lines) {
        // Files joined together carry their marks along, blanks or not before them.
        line = line.trimmed();
        while (line.startsWith(QChar(0xFEFF)))
            line = line.mid(1).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            m_sections.push_back({line.mid(1, line.size() - 2), {}});
            current = &m_sections.back().lines;
            continue;
        }
        const int eq = int(line.indexOf(u'='));
        if (line.startsWith(u';') || eq <= 0)
            current->push_back({QString(), QString(), line});
        else
            current->push_back({line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), QString()});
    }
}

const IniFile::Line* IniFile::find(const QString& section, const QString& key) const {
    for (const Section& s : m_sections) {
        if (!sameName(s.name, section))
            continue;
        for (const Line& l : s.lines)
            if (!l.key.isEmpty() && sameName(l.key, key))
                return &l;
        return nullptr; // only the first section of that name counts
    }
    return nullptr;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    const Line* l = find(section, key);
    return l ? unquote(l->value) : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    const Line* l = find(section, key);
    const QString v = l ? unquote(l->value) : QString();
    if (v.isEmpty())
        return defaultValue;
    return v.front() == u'1';
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    writeStrings(section, {{key, value}});
}

void IniFile::writeStrings(const QString& section, const std::vector<std::pair<QString, QString>>& entries) {
    // A line break would let a pasted value forge further entries and sections.
    for (const auto& [key, value] : entries)
        if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
            throw PanelError(QStringLiteral("Cannot store \"%1\" in the settings file \"%2\": "
                                            "a setting cannot hold a line break")
                                 .arg(key, m_fileName));
    QLockFile lock(m_fileName + QStringLiteral(".lock"));
    lock.setStaleLockTime(staleLockMs);
    if (!lock.tryLock(lockWaitMs) && lock.error() == QLockFile::LockFailedError) {
        // Kept for this run at least: the window goes on with the choice the user made, and
        // the next write that gets the lock saves it too.
        for (const auto& [key, value] : entries) {
            store(section, key, value);
            m_unsaved.push_back({section, key, value});
        }
        throw PanelError(QStringLiteral("Cannot store \"%1\" in the settings file \"%2\": another "
                                        "program has held its lock file for %3 seconds")
                             .arg(entries.empty() ? QString() : entries.front().first, m_fileName)
                             .arg(lockWaitMs / 1000));
    }
    // A lock that cannot be made (a full disk, a read-only folder) goes unheld: the write then
    // fails by itself and names the real cause.
    reread();
    bool changed = false;
    for (const Unsaved& u : m_unsaved)
        changed |= store(u.section, u.key, u.value);
    for (const auto& [key, value] : entries)
        changed |= store(section, key, value);
    // The file changes only when a setting does.
    if (changed)
        save();
    m_unsaved.clear();
}

bool IniFile::store(const QString& section, const QString& key, const QString& value) {
    Section* target = nullptr;
    for (Section& s : m_sections)
        if (sameName(s.name, section)) {
            target = &s;
            break;
        }
    if (!target) {
        m_sections.push_back({section, {}});
        target = &m_sections.back();
    }
    Line* entry = nullptr;
    for (Line& l : target->lines)
        if (!l.key.isEmpty() && sameName(l.key, key)) {
            entry = &l;
            break;
        }
    // Stored as a later read of the file will see it.
    if (entry && unquote(entry->value) == value.trimmed())
        return false;
    if (entry)
        entry->value = value.trimmed();
    else
        target->lines.push_back({key, value.trimmed(), QString()});
    return true;
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray IniFile::serialize() const {
    QStringList out;
    const auto addLines = [&out](const std::vector<Line>& lines) {
        for (const Line& l : lines)
            out << (l.key.isEmpty() ? l.raw : l.key + u'=' + l.value);
    };
    addLines(m_leading);
    for (const Section& s : m_sections) {
        if (!out.isEmpty())
            out << QString();
        out << u'[' + s.name + u']';
        addLines(s.lines);
    }
    const QString text =
        out.isEmpty() ? QString() : out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    if (m_latin1) {
        // Kept in Latin-1 so that the other lines' bytes stay as they were, unless a new value
        // has characters Latin-1 lacks, or the result would read back as UTF-8 or with a mark.
        bool fits = true;
        for (QChar c : text)
            fits = fits && c.unicode() <= 0xFF;
        const QByteArray latin1 = text.toLatin1();
        if (fits && !isUtf8(latin1) && withoutByteOrderMark(latin1) == latin1)
            return latin1;
    }
    return text.toUtf8();
}

void IniFile::save() const {
    writeFileSafely(m_fileName, serialize());
}
