#include "app/inifile.h"

#include "decode/types.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString Unquote(const QString& v) {
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

} // namespace

IniFile::IniFile(const QString& fileName) : m_fileName(fileName) {
    QFile f(fileName);
    if (f.open(QIODevice::ReadOnly))
        Parse(QString::fromUtf8(f.readAll()));
}

void IniFile::Parse(const QString& text) {
    Section* current = nullptr;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (QString line : lines) {
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            m_sections.push_back({line.mid(1, line.size() - 2), {}});
            current = &m_sections.back();
            continue;
        }
        if (!current) // nothing outside a section is ever looked up
            continue;
        const int eq = line.indexOf(u'=');
        if (line.startsWith(u';') || eq < 0)
            current->lines.push_back({QString(), QString(), line});
        else
            current->lines.push_back({line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), QString()});
    }
}

const IniFile::Line* IniFile::Find(const QString& section, const QString& key) const {
    for (const Section& s : m_sections) {
        if (!SameName(s.name, section))
            continue;
        for (const Line& l : s.lines)
            if (!l.key.isEmpty() && SameName(l.key, key))
                return &l;
        return nullptr; // only the first section of that name counts
    }
    return nullptr;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
    const Line* l = Find(section, key);
    return l ? Unquote(l->value) : defaultValue;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    const Line* l = Find(section, key);
    const QString v = l ? Unquote(l->value) : QString();
    if (v.isEmpty())
        return defaultValue;
    return v.front() == u'1';
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    Section* target = nullptr;
    for (Section& s : m_sections)
        if (SameName(s.name, section)) {
            target = &s;
            break;
        }
    if (!target) {
        m_sections.push_back({section, {}});
        target = &m_sections.back();
    }
    Line* entry = nullptr;
    for (Line& l : target->lines)
        if (!l.key.isEmpty() && SameName(l.key, key)) {
            entry = &l;
            break;
        }
    if (entry)
        entry->value = value;
    else
        target->lines.push_back({key, value, QString()});
    Save();
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray IniFile::Serialize() const {
    QStringList out;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        if (i > 0)
            out << QString();
        out << u'[' + m_sections[i].name + u']';
        for (const Line& l : m_sections[i].lines)
            out << (l.key.isEmpty() ? l.raw : l.key + u'=' + l.value);
    }
    QByteArray bytes;
    for (const QString& line : out)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

void IniFile::Save() const {
    // Written beside the target and renamed over it, so a crash or a full disk never leaves
    // half a settings file behind.
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(Serialize()) < 0 || !f.commit())
        throw PanelError(
            QStringLiteral("Cannot write the settings file \"%1\": %2").arg(m_fileName, f.errorString()));
}
