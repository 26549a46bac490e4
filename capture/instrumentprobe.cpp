// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/instrumentprobe.h"

#include "capture/seriallink.h"
#include "capture/shellwords.h"

#include <QFileInfo>
#include <QSerialPortInfo>

// Runs a short question-and-answer exchange over the link as a state machine: Probe, Info,
// Version, then Idle. ask() records the step and starts the reader and the one-shot timer; bytes
// come back through feed(), silence through the timer, and both end in stepDone(), which chooses
// the next question. finish() merges the USB guess into the result and emits finished(), whereas
// cancel() goes idle without the signal.
InstrumentProbe::InstrumentProbe(SerialLink& link, QObject* parent) : QObject(parent), m_link(link) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { stepDone(false); });
}

void InstrumentProbe::start(const UsbDescriptor& usb) {
    cancel();
    // Kept until finish(), so a device that stays silent can still be named from its descriptor.
    m_usb = guessFromUsb(usb);
    m_info.clear();
    m_version.clear();
    m_identity = InstrumentIdentity();
    // A V2 has no text shell: even the bare "\r" is its "are you there", answered "2".
    ask(Step::Probe, QByteArray(), probeMs);
}

void InstrumentProbe::cancel() {
    m_timer.stop();
    m_step = Step::Idle;
}

void InstrumentProbe::ask(Step step, const QByteArray& command, int timeoutMs) {
    m_step = step;
    m_reader.reset(command);
    m_link.write(m_reader.request());
    m_timer.start(timeoutMs);
}

void InstrumentProbe::feed(QByteArrayView bytes) {
    if (m_step == Step::Idle)
        return;
    switch (m_reader.append(bytes)) {
    case ShellReplyReader::Result::Waiting:
        return;
    case ShellReplyReader::Result::V2Answer:
        m_timer.stop();
        m_identity = v2Identity();
        finish();
        return;
    case ShellReplyReader::Result::Reply:
        m_timer.stop();
        stepDone(true);
        return;
    case ShellReplyReader::Result::UnknownCommand:
    case ShellReplyReader::Result::Failed:
        m_timer.stop();
        stepDone(false);
        return;
    }
}

void InstrumentProbe::stepDone(bool answered) {
    switch (m_step) {
    case Step::Idle:
        return;
    case Step::Probe:
        if (!answered) { // silence, or not a shell: nothing more is sent
            finish();
            return;
        }
        // The timer is set once per question and not extended by partial replies, so an exchange
        // lasts at most about 300 + 1000 + 1000 = 2300 ms.
        ask(Step::Info, ShellWords::info, replyMs);
        return;
    case Step::Info:
        if (answered)
            m_info = m_reader.text();
        ask(Step::Version, ShellWords::version, replyMs);
        return;
    case Step::Version:
        if (answered)
            m_version = m_reader.text();
        m_identity = identifyFromReplies(m_info, m_version);
        finish();
        return;
    }
}

void InstrumentProbe::finish() {
    // Idle comes before the signal, so a slot sees isRunning() false and may call start() again.
    m_step = Step::Idle;
    m_identity = withUsbGuess(m_identity, m_usb);
    emit finished();
}

UsbDescriptor usbDescriptorOf(const QString& devicePath) {
    UsbDescriptor usb;
    // The path may be a symbolic link while the port list holds the real device, so both spellings
    // are compared.
    const QString canonical = QFileInfo(devicePath).canonicalFilePath();
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (info.systemLocation() != devicePath && info.systemLocation() != canonical)
            continue;
        usb.hasIds = info.hasVendorIdentifier() && info.hasProductIdentifier();
        usb.vendorId = info.vendorIdentifier();
        usb.productId = info.productIdentifier();
        usb.manufacturer = info.manufacturer();
        usb.product = info.description();
        break;
    }
    return usb;
}
