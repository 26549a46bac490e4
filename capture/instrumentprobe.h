// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/identification.h"
#include "capture/shellreplyreader.h"

#include <QObject>
#include <QTimer>

class SerialLink;

// Finds out what is on the other end of an open link, in the background of the event loop:
// the USB descriptor first, then "\r", "info" and "version" on a text shell. Sends nothing
// else, and nothing at all past the bare "\r" to a device that does not answer it.
class InstrumentProbe : public QObject {
    Q_OBJECT
public:
    explicit InstrumentProbe(SerialLink& link, QObject* parent = nullptr);

    void start(const UsbDescriptor& usb);
    void cancel();
    bool isRunning() const { return m_step != Step::Idle; }
    // The session hands over what the link receives while the probe runs.
    void feed(QByteArrayView bytes);

    // Valid once finished: what was learnt (family Unknown when nothing answered).
    const InstrumentIdentity& identity() const { return m_identity; }

    static constexpr int probeMs = 300;
    static constexpr int replyMs = 1000;

signals:
    void finished();

private:
    enum class Step { Idle, Probe, Info, Version };
    void ask(Step step, const QByteArray& command, int timeoutMs);
    void stepDone(bool answered);
    void finish();

    SerialLink& m_link;
    QTimer m_timer;
    ShellReplyReader m_reader;
    Step m_step = Step::Idle;
    UsbGuess m_usb;
    QString m_info;
    QString m_version;
    InstrumentIdentity m_identity;
};

// The USB descriptor of the serial device at this path, as far as the system tells.
UsbDescriptor usbDescriptorOf(const QString& devicePath);
