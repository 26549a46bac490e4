// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/shellwords.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Follows the text shell's answer to one command as it arrives in chunks of any size. The shell
// echoes every character ("\r" as "\r\n"), then the reply lines, then the prompt "ch> " with no
// newline. The probe is the bare "\r": a text shell answers with its prompt, a NanoVNA V2 /
// LiteVNA with the single byte "2".
class ShellReplyReader {
public:
    enum class Result {
        Waiting,
        Reply,          // text() holds the reply
        UnknownCommand, // the shell answered "<command>?"
        V2Answer,       // the probe was answered "2": a binary-protocol device
        Failed,         // far more text than any reply without a prompt
    };

    static const QByteArray prompt;
    // Stale bytes before the echo count too; a reply has a few hundred bytes.
    static constexpr qsizetype maxBytes = 16384;

    // `command` without its "\r"; empty for the probe. Drops everything received so far.
    void reset(const QByteArray& command);
    // Bytes after the final result are ignored and the final result is returned again.
    Result append(QByteArrayView chunk);

    // What to send for the command given to reset().
    QByteArray request() const { return ShellWords::line(m_command); }
    Result result() const { return m_result; }
    // The reply lines joined by "\n", without the echo and the prompt.
    const QString& text() const { return m_text; }

private:
    Result finish(qsizetype replyEnd);

    QByteArray m_command;
    QByteArray m_buffer;
    qsizetype m_replyStart = -1; // just past the echo once found
    qsizetype m_scanned = 0;     // bytes already searched for the current needle
    Result m_result = Result::Waiting;
    QString m_text;
};
