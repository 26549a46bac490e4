// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/shellreplyreader.h"

#include "capture/shellwords.h"

// Collects chunks in one buffer and searches it twice in turn, first for the command's echo and
// then for the prompt that ends the reply. Call reset() before each command; append() then returns
// Waiting until a final result, and finish() cuts out and tidies the text between the two.
const QByteArray ShellReplyReader::prompt = ShellWords::prompt;

void ShellReplyReader::reset(const QByteArray& command) {
    *this = ShellReplyReader();
    m_command = command;
    // The probe has no echo worth waiting for: its "\r\n" may be all a V2 never sends.
    if (command.isEmpty())
        m_replyStart = 0;
}

ShellReplyReader::Result ShellReplyReader::append(QByteArrayView chunk) {
    if (m_result != Result::Waiting || chunk.isEmpty())
        return m_result;
    // Only the very first byte after the probe counts; a "2" later on is ordinary text.
    if (m_command.isEmpty() && m_buffer.isEmpty() && chunk.front() == '2')
        return m_result = Result::V2Answer;
    m_buffer.append(chunk);

    if (m_replyStart < 0) {
        const QByteArray echo = ShellWords::echo(m_command);
        // Steps back by one byte less than the echo to catch one split between chunks: with 10
        // bytes scanned and the 6-byte "info\r\n", the search resumes at 5.
        const qsizetype at = m_buffer.indexOf(echo, std::max<qsizetype>(0, m_scanned - echo.size() + 1));
        if (at < 0) {
            m_scanned = m_buffer.size();
        } else {
            m_replyStart = at + echo.size();
            m_scanned = m_replyStart;
        }
    }
    if (m_replyStart >= 0) {
        // Never starts before the reply, so a stale prompt ahead of the echo cannot end it.
        const qsizetype from = std::max(m_replyStart, m_scanned - prompt.size() + 1);
        const qsizetype at = m_buffer.indexOf(prompt, from);
        if (at >= 0)
            return finish(at);
        m_scanned = m_buffer.size();
    }
    // Checked after both searches, so a prompt in this chunk still completes an oversized reply.
    if (m_buffer.size() > maxBytes) {
        m_buffer.clear();
        return m_result = Result::Failed;
    }
    return Result::Waiting;
}

ShellReplyReader::Result ShellReplyReader::finish(qsizetype replyEnd) {
    // Latin-1 keeps any stray byte of a noisy line as one character.
    m_text = QString::fromLatin1(m_buffer.mid(m_replyStart, replyEnd - m_replyStart));
    m_text.remove(QLatin1Char('\r'));
    while (m_text.endsWith(QLatin1Char('\n')))
        m_text.chop(1);
    while (m_text.startsWith(QLatin1Char('\n')))
        m_text.remove(0, 1);
    m_buffer.clear();
    // The probe is excluded because its empty command would turn a lone "?" into a refusal.
    if (!m_command.isEmpty() && m_text == QString::fromLatin1(m_command + '?'))
        return m_result = Result::UnknownCommand;
    return m_result = Result::Reply;
}
