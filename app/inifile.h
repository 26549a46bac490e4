#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The settings file: whole content kept in memory, every write rewrites the file at once.
// Its own reader and writer because the file layout (section names with blanks, CRLF, no
// escaping) must stay what users and older copies of the program have on disk.
class IniFile {
public:
    explicit IniFile(const QString& fileName);

    QString FileName() const { return m_fileName; }
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    // The value is set in memory first; a file that cannot be written throws PanelError.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteBool(const QString& section, const QString& key, bool value);

    // The file's text as it is written.
    QByteArray Serialize() const;

private:
    struct Line {
        QString key;   // empty for a comment or an unreadable line
        QString value; // the value as stored, quotes included
        QString raw;   // comment and unreadable lines are written back as they were
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
    };

    void Parse(const QString& text);
    const Line* Find(const QString& section, const QString& key) const;
    void Save() const;

    QString m_fileName;
    std::vector<Section> m_sections;
};
