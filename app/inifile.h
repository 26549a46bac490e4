// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

// The settings file: whole content kept in memory, every write rewrites the file at once.
// Its own reader and writer because the file layout (section names with blanks, CRLF, no
// escaping) must stay what users and older copies of the program have on disk.
// Several windows and processes share one file, so a write changes one key of the file as it
// is on disk now, under a lock file beside it ("PanelSnap.ini.lock"): what others wrote since
// this copy was read is kept. Reads answer from memory, as of the last read or write.
class IniFile {
public:
    // Reads the file when it exists.
    explicit IniFile(const QString& fileName);
    // Takes the file's content as already read; writes still go to fileName, merged into the
    // file there once it exists.
    IniFile(const QString& fileName, const QByteArray& content);

    QString fileName() const { return m_fileName; }
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    // The value is set in memory first; a file that cannot be written throws PanelError. A
    // section, key or value with a line break is refused (PanelError) before anything changes.
    // A value the file already holds is not written again. A lock another writer keeps for
    // seconds throws PanelError too.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeBool(const QString& section, const QString& key, bool value);
    // Several keys of one section in one write: all of them reach the file, or none.
    void writeStrings(const QString& section, const std::vector<std::pair<QString, QString>>& entries);

    // The file's bytes as they are written.
    QByteArray serialize() const;

private:
    struct Line {
        QString key;   // empty for a comment or any line that is no entry
        QString value; // the value as stored, quotes included
        QString raw;   // lines that are no entry are written back as they were
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
    };

    void parse(const QByteArray& bytes);
    // Sets the value in memory; false when it was already there.
    bool store(const QString& section, const QString& key, const QString& value);
    // Takes the file as it is on disk now, when there is one.
    void reread();
    const Line* find(const QString& section, const QString& key) const;
    void save() const;

    QString m_fileName;
    std::vector<Line> m_leading; // before the first section: never looked up, always kept
    std::vector<Section> m_sections;
    bool m_latin1 = false; // the file was not UTF-8: written back in Latin-1 where that is possible
    struct Unsaved {
        QString section, key, value;
    };
    // Set while the lock could not be had: put back after each re-read until a write saves them.
    std::vector<Unsaved> m_unsaved;
};
