// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/cardfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVector>

// Follows the shell's answer to one SD card command as it arrives in chunks of any size. After
// the echo, "sd_list" and "sd_delete" answer in text lines; "sd_read" answers a u32
// little-endian length and exactly that many bytes of the file, or an "err:" line. The prompt
// "ch> " ends every reply, but it may also occur inside a file: only the length tells where the
// file ends.
class CardReply {
public:
    enum class Command { List, Read, Delete };
    enum class Result { Waiting, Done, Failed };
    enum class Problem {
        None,
        NoCard,       // the instrument says there is no card
        NoFile,       // no such file (or, for a delete, nothing matched)
        NotSupported, // the shell does not know the command: an instrument without a card slot
        Refused,      // another "err:", "usage:" or "delete: ... err" line; instrumentText() says it
        Short,        // fewer bytes than the length, then silence
        OverLong,     // after the length's worth of bytes, something other than the prompt
        NoAnswer,     // nothing came
        Garbled,      // bytes that are no reply to the command
    };

    // Longer than any file a serial link can fetch in reasonable time; a length above it is text.
    static constexpr qint64 maxFileBytes = 64 * 1024 * 1024;
    // A list of many files stays far below this.
    static constexpr qsizetype maxTextBytes = 1024 * 1024;

    // Drops everything received so far. `argument` is the pattern or the file name, may be empty
    // for a list.
    void start(Command command, const QByteArray& argument = QByteArray());
    // What to send for the command given to start().
    QByteArray request() const;
    // Bytes after the final result are ignored and the final result is returned again.
    Result append(QByteArrayView chunk);
    // Nothing more is coming: the reply as it stands is final (short, or no answer).
    Result stalled();
    // Keep counting a file's bytes but not them: the fetch was given up and only its end matters.
    void discardData() {
        m_keepData = false;
        m_data.clear();
    }

    Command command() const { return m_command; }
    Result result() const { return m_result; }
    Problem problem() const { return m_problem; }
    // The instrument's own words for a problem ("err: (4) no file"), without the line end.
    const QString& instrumentText() const { return m_text; }

    // Of a read: the bytes of the file received so far, and the length its reply gave (-1 before
    // it is known).
    qint64 received() const { return m_received; }
    qint64 expected() const { return m_expected; }
    const QByteArray& data() const { return m_data; }
    QByteArray takeData() { return std::exchange(m_data, QByteArray()); }
    // Of a list: the files, in the card's order.
    const QVector<CardFile>& files() const { return m_files; }
    // Of a delete: the names the instrument says it deleted.
    const QStringList& deleted() const { return m_deleted; }

private:
    enum class Stage { Echo, Length, Data, Prompt, Text, Finished };

    qsizetype takeEcho(QByteArrayView chunk);
    qsizetype takeData(QByteArrayView chunk);
    qsizetype takePrompt(QByteArrayView chunk);
    qsizetype takeText(QByteArrayView chunk);
    // Appends the chunk to what is pending and finds `needle` in it: its offset, or -1 (and
    // Garbled once far more text than any reply has come).
    qsizetype search(QByteArrayView chunk, const QByteArray& needle);
    Result finishText(const QByteArray& text);
    Result fail(Problem problem, const QString& text = QString());

    Command m_command = Command::List;
    QByteArray m_argument;
    QByteArray m_pending; // the echo or text searched so far, or the length's bytes
    Stage m_stage = Stage::Echo;
    Result m_result = Result::Waiting;
    Problem m_problem = Problem::None;
    QString m_text;
    qint64 m_expected = -1;
    qint64 m_received = 0;
    qsizetype m_promptMatched = 0;
    qsizetype m_scanned = 0;
    bool m_anyByte = false;
    bool m_keepData = true;
    QByteArray m_data;
    QVector<CardFile> m_files;
    QStringList m_deleted;
};

// The shell's word for each command.
const char* cardCommandWord(CardReply::Command command);
