// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/cardreply.h"

#include "capture/shellwords.h"

#include <QtEndian>

namespace {
// Takes apart the shell's reply to an SD card command, in chunks of any size. start() sets the
// command, request() builds its line, and append() passes the bytes through stages: the echo
// first, then for a read a binary length, the data and the prompt, for a list or delete text up to
// the prompt. Each stage says how much of the chunk it used, and the rest goes to the next one.
// m_pending holds what a stage cannot judge yet, with m_scanned as the mark of what was searched.
// stalled() settles a reply that stopped coming.
const QByteArray prompt = ShellWords::prompt;
} // namespace

const char* cardCommandWord(CardReply::Command command) {
    switch (command) {
    case CardReply::Command::List:
        return "sd_list";
    case CardReply::Command::Read:
        return "sd_read";
    case CardReply::Command::Delete:
        return "sd_delete";
    }
    return "";
}

// Assigning a fresh object drops all that the previous reply left, so whatever else is set on this
// object has to be set after start().
void CardReply::start(Command command, const QByteArray& argument) {
    *this = CardReply();
    m_command = command;
    m_argument = argument;
}

QByteArray CardReply::request() const {
    QByteArray line = cardCommandWord(m_command);
    if (!m_argument.isEmpty())
        line += ' ' + m_argument;
    return ShellWords::line(line);
}

CardReply::Result CardReply::append(QByteArrayView chunk) {
    if (!chunk.isEmpty())
        m_anyByte = true;
    // One chunk may hold the end of one stage and several later ones, so the loop runs until the
    // bytes are used up or the result is known.
    while (m_result == Result::Waiting && !chunk.isEmpty()) {
        qsizetype used = 0;
        switch (m_stage) {
        case Stage::Echo:
            used = takeEcho(chunk);
            break;
        case Stage::Length: {
            // The length itself may be cut between chunks: with 3 bytes pending, only 1 is taken
            // here.
            used = std::min<qsizetype>(4 - m_pending.size(), chunk.size());
            m_pending.append(chunk.first(used));
            if (m_pending.size() < 4)
                break;
            const quint32 length = qFromLittleEndian<quint32>(m_pending.constData());
            if (length > maxFileBytes) {
                // Four printable bytes make a length of half a gigabyte or more: this is text.
                m_stage = Stage::Text;
                // The four bytes stay in m_pending as the start of the text, so the search must
                // begin at them.
                m_scanned = 0;
                break;
            }
            m_pending.clear();
            m_expected = length;
            // The length is only the device's word, so no more than 4 MiB is reserved ahead; a
            // longer file grows the buffer as it arrives.
            if (m_keepData)
                m_data.reserve(qsizetype(std::min<qint64>(length, 4 * 1024 * 1024)));
            // An empty file skips the Data stage; otherwise a pause right after the length would
            // make stalled() report it as short.
            m_stage = length == 0 ? Stage::Prompt : Stage::Data;
            break;
        }
        case Stage::Data:
            used = takeData(chunk);
            break;
        case Stage::Prompt:
            used = takePrompt(chunk);
            break;
        case Stage::Text:
            used = takeText(chunk);
            break;
        case Stage::Finished:
            return m_result;
        }
        chunk = chunk.sliced(used);
    }
    return m_result;
}

qsizetype CardReply::takeEcho(QByteArrayView chunk) {
    const QByteArray echo = request().chopped(1) + ShellWords::echoedLineEnd;
    // Only as much as completes the echo: what follows it is the reply, taken by the next stage.
    const qsizetype before = m_pending.size();
    const qsizetype at = search(chunk, echo);
    if (at < 0)
        return chunk.size();
    m_pending.clear();
    m_scanned = 0;
    m_stage = m_command == Command::Read ? Stage::Length : Stage::Text;
    // Turns a position in m_pending into bytes of this chunk: with 10 bytes pending before and a
    // 9-byte echo found at 5, the echo ends at 14, so 4 bytes of the chunk are used.
    return at + echo.size() - before;
}

// Adds the chunk to m_pending and looks for the needle, stepping back one byte less than its
// length to catch one cut between chunks: 100 bytes searched and a needle of 4 start at 97.
// Without a match, text past maxTextBytes fails the reply, which also ends the loop in append().
qsizetype CardReply::search(QByteArrayView chunk, const QByteArray& needle) {
    m_pending.append(chunk);
    const qsizetype at = m_pending.indexOf(needle, std::max<qsizetype>(0, m_scanned - needle.size() + 1));
    if (at >= 0)
        return at;
    m_scanned = m_pending.size();
    if (m_pending.size() > maxTextBytes) {
        m_pending.clear();
        fail(Problem::Garbled);
    }
    return -1;
}

qsizetype CardReply::takeData(QByteArrayView chunk) {
    // Stops at the promised length, so the prompt's bytes never get into the file.
    const qsizetype used = qsizetype(std::min<qint64>(m_expected - m_received, chunk.size()));
    if (m_keepData)
        m_data.append(chunk.first(used));
    // Counted even when the data is not kept, since the count alone finds the end.
    m_received += used;
    if (m_received == m_expected)
        m_stage = Stage::Prompt;
    return used;
}

// Compares byte by byte instead of searching: the prompt must follow the data at once, and any
// other byte means the reply is longer than its length said. m_promptMatched carries a partial
// match over to the next chunk.
qsizetype CardReply::takePrompt(QByteArrayView chunk) {
    qsizetype used = 0;
    while (used < chunk.size() && m_promptMatched < prompt.size()) {
        if (chunk[used] != prompt[m_promptMatched]) {
            fail(Problem::OverLong);
            return used;
        }
        ++used;
        ++m_promptMatched;
    }
    if (m_promptMatched == prompt.size()) {
        m_stage = Stage::Finished;
        m_result = Result::Done;
    }
    return used;
}

qsizetype CardReply::takeText(QByteArrayView chunk) {
    const qsizetype before = m_pending.size();
    const qsizetype at = search(chunk, prompt);
    if (at < 0)
        return chunk.size();
    const QByteArray text = m_pending.left(at);
    m_pending.clear();
    finishText(text);
    return at + prompt.size() - before;
}

CardReply::Result CardReply::finishText(const QByteArray& text) {
    QStringList lines;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (!line.isEmpty())
            lines << QString::fromLatin1(line); // a noisy byte stays one character
    }
    const QString refusal = QString::fromLatin1(ShellWords::refusal(cardCommandWord(m_command)));
    // Errors are looked for before the lines are read as an answer, whichever command was sent.
    for (const QString& line : lines) {
        if (line == refusal)
            return fail(Problem::NotSupported, line);
        if (line.startsWith(QLatin1String("err:"))) {
            if (line.contains(QLatin1String("no card")))
                return fail(Problem::NoCard, line);
            if (line.contains(QLatin1String("no file")))
                return fail(Problem::NoFile, line);
            return fail(Problem::Refused, line);
        }
        if (line.startsWith(QLatin1String("usage:")))
            return fail(Problem::Refused, line);
    }
    switch (m_command) {
    case Command::Read:
        // A read answers in binary, so text that is no known error cannot be used; value(0) is
        // empty when there was no line.
        return fail(Problem::Garbled, lines.value(0));
    case Command::List:
        for (const QString& line : lines) {
            // Long names may hold blanks: the size is after the last one.
            const qsizetype blank = line.lastIndexOf(u' ');
            // "my file.s1p 1234" gives the name "my file.s1p" and the size 1234. A line without a
            // blank leaves ok false and fails; no lines at all is an empty list, not an error.
            bool ok = false;
            const qint64 size = blank > 0 ? line.mid(blank + 1).toLongLong(&ok) : -1;
            if (!ok || size < 0)
                return fail(Problem::Garbled, line);
            m_files.append({line.left(blank).trimmed(), size});
        }
        break;
    case Command::Delete:
        for (const QString& line : lines) {
            static const QLatin1String head("delete: ");
            if (!line.startsWith(head))
                return fail(Problem::Garbled, line);
            // "delete: a.bmp OK" has 16 characters; less 8 for the head and 3 for the ending, the
            // 5 of "a.bmp" remain. Names collected before a failing line stay in m_deleted.
            if (line.endsWith(QLatin1String(" OK")))
                m_deleted << line.mid(head.size(), line.size() - head.size() - 3);
            else
                return fail(Problem::Refused, line);
        }
        if (m_deleted.isEmpty())
            return fail(Problem::NoFile); // tinySA deletes what matches, and says nothing of none
        break;
    }
    m_stage = Stage::Finished;
    return m_result = Result::Done;
}

CardReply::Result CardReply::stalled() {
    if (m_result != Result::Waiting)
        return m_result;
    switch (m_stage) {
    case Stage::Prompt:
        // Every byte the length promised is here: the file is whole even without its prompt.
        m_stage = Stage::Finished;
        return m_result = Result::Done;
    case Stage::Data:
        return fail(Problem::Short);
    case Stage::Echo:
        // Bytes without the echo mean something else is talking; no bytes at all mean nobody
        // answered.
        return fail(m_anyByte ? Problem::Garbled : Problem::NoAnswer);
    case Stage::Length:
    case Stage::Text:
        return fail(Problem::Short);
    case Stage::Finished:
        break;
    }
    return m_result;
}

// Leaving Waiting is what stops append(); returning the result lets callers fail and return in one
// statement.
CardReply::Result CardReply::fail(Problem problem, const QString& text) {
    m_stage = Stage::Finished;
    m_problem = problem;
    m_text = text;
    return m_result = Result::Failed;
}
