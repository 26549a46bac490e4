#include "fake_instrument.h"

#include "capture/capturestream.h"
#include "decode/encode.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {
QImage LoadScreen(const FakeInstrument::Options& o) {
    const ModelInfo& m = modelAt(o.model);
    if (o.pngPath.isEmpty())
        return builtInTestScreen(m.width(), m.height(), o.seed);
    QImage img(o.pngPath);
    if (img.isNull())
        throw PanelError(QStringLiteral("Cannot read the picture %1").arg(o.pngPath));
    if (img.size() != QSize(m.width(), m.height()))
        img = img.scaled(m.width(), m.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return img.convertToFormat(QImage::Format_RGB32);
}
} // namespace

FakeInstrument::FakeInstrument(const Options& options, QObject* parent)
    : QObject(parent), m_options(options), m_screen(LoadScreen(options)),
      m_frame(encodeFrame(modelAt(options.model).frame, m_screen)) {
    m_paceTimer = new QTimer(this);
    m_paceTimer->setSingleShot(true);
    connect(m_paceTimer, &QTimer::timeout, this, &FakeInstrument::Pump);
}

FakeInstrument::~FakeInstrument() {
    Hangup();
    if (!m_linkPath.isEmpty())
        QFile::remove(m_linkPath);
}

void FakeInstrument::Start() {
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        throw PanelError(QStringLiteral("Cannot open a pseudo-terminal: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno))));
    m_slavePath = QString::fromLocal8Bit(name);
    termios tio{};
    ::tcgetattr(m_slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_slave, TCSANOW, &tio);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // The slave end stays open here too: without it the master reads EIO and polls as
    // readable for ever whenever the program has the port closed.
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &FakeInstrument::OnReadable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &FakeInstrument::Pump);
}

void FakeInstrument::MakeLink(const QString& linkPath) {
    QFile::remove(linkPath);
    if (!QFile::link(m_slavePath, linkPath))
        throw PanelError(QStringLiteral("Cannot make the link %1").arg(linkPath));
    m_linkPath = linkPath;
}

QByteArray FakeInstrument::CaptureReply() const {
    return CaptureStream::echo + m_frame + CaptureStream::prompt;
}

void FakeInstrument::Hangup() {
    if (m_master < 0)
        return;
    delete m_readNotifier;
    delete m_writeNotifier;
    m_readNotifier = m_writeNotifier = nullptr;
    m_paceTimer->stop();
    ::close(m_master);
    ::close(m_slave);
    m_master = m_slave = -1;
    m_pending.clear();
    emit HungUp();
}

void FakeInstrument::OnReadable() {
    char buf[512];
    const ssize_t n = ::read(m_master, buf, sizeof buf);
    if (n <= 0)
        return;
    for (ssize_t i = 0; i < n; ++i) {
        const char c = buf[i];
        // The shell ends a line at CR or LF; the LF of a CR LF pair is not a line of its own.
        if (c == '\n' && m_lastWasCr) {
            m_lastWasCr = false;
            continue;
        }
        m_lastWasCr = c == '\r';
        if (c == '\r' || c == '\n') {
            const QByteArray line = m_line;
            m_line.clear();
            Answer(line);
        } else {
            m_line.append(c);
        }
    }
}

void FakeInstrument::Answer(const QByteArray& line) {
    emit LineReceived(QString::fromLatin1(line));
    if (m_options.silent)
        return;
    const QByteArray stale = m_options.stalePrompt ? CaptureStream::prompt : QByteArray();
    if (line.isEmpty())
        Queue(CaptureStream::prompt);
    else if (line == "capture" && !m_options.noScreenDump)
        Queue(stale + CaptureReply());
    else
        Queue(stale + line + "?\r\nch> ");
}

void FakeInstrument::Queue(const QByteArray& bytes) {
    m_pending.append(bytes);
    if (!m_paceTimer->isActive())
        Pump();
}

void FakeInstrument::Pump() {
    if (m_master < 0)
        return;
    while (!m_pending.isEmpty()) {
        qint64 n =
            m_options.chunkSize > 0 ? qMin<qint64>(m_options.chunkSize, m_pending.size()) : m_pending.size();
        if (m_options.stallAfter >= 0 && m_sent >= m_options.stallAfter) {
            m_pending.clear();
            break;
        }
        if (m_options.stallAfter >= 0)
            n = qMin(n, m_options.stallAfter - m_sent);
        if (m_options.cutAfter >= 0)
            n = qMin(n, m_options.cutAfter - m_sent);
        if (n <= 0) {
            Hangup();
            return;
        }
        const ssize_t w = ::write(m_master, m_pending.constData(), size_t(n));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                m_writeNotifier->setEnabled(true);
                return;
            }
            Hangup();
            return;
        }
        m_pending.remove(0, w);
        m_sent += w;
        if (m_options.cutAfter >= 0 && m_sent >= m_options.cutAfter) {
            Hangup();
            return;
        }
        if (m_options.paceMs > 0 && !m_pending.isEmpty()) {
            m_writeNotifier->setEnabled(false);
            m_paceTimer->start(m_options.paceMs);
            return;
        }
    }
    m_writeNotifier->setEnabled(false);
}
