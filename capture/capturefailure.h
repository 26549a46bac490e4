// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decode/types.h"

#include <QList>
#include <QMetaType>
#include <QString>

// Why the instrument gave no picture: what happened, with its facts. The core says no more than
// that; the window and the command line each add the advice, since only they know what the user
// can change there ("Hardware" and "Open COM port", or -m and -p).
struct CaptureFailure {
    enum class Reason {
        // Opening the port
        NoDeviceName,     // nothing to open
        NoSuchDevice,     // `device` does not exist
        PermissionDenied, // `device` belongs to the group `detail`, which the user is not in
        DeviceInUse,      // another program holds `device`
        OpenFailed,       // any other refusal; `detail` is the system's text
        // The exchange
        PortNotOpen,         // a capture was asked for with no port open
        NoAnswer,            // not one byte within the stall time
        Stopped,             // `received` of `expected` bytes, then silence
        WrongSize,           // a raw reply of `received` pixel bytes; the model sends `expected`
        NoScreenDumpCommand, // the firmware answered "capture?"
        NotAScreen,          // `received` bytes and no reply to the request among them
        BadFrame,            // the reply arrived but does not decode; `detail` says how
        Disconnected,        // `device` went away
        WriteFailed,         // the system refused to send; `detail` is its text
    };

    // Every member has its initializer, so {reason} and {reason, device} leave the rest empty.
    Reason reason = Reason::NoAnswer;
    QString device = {};
    qint64 received = 0;
    qint64 expected = 0;
    QString detail = {};

    bool isOpenFailure() const { return reason <= Reason::OpenFailed; }
    // WrongSize: the models whose frame has `received` pixel bytes, in table order.
    QList<int> modelsOfSize() const;
};

// What happened, in plain sentences: "Received 153,600 pixel bytes, as tinySA or NanoVNA H (2.8")
// would; the selected model sends 307,200." Advice only where it is the same in every front end
// (how to get access to a device).
// The text-shell models whose raw frame has this many pixel bytes.
QList<int> modelsSendingSize(qint64 pixelBytes);
// "as NanoVNA-H 4 or tinySA Ultra would", "a size no known model sends".
QString sizeSendersText(qint64 pixelBytes);

QString captureFailureFacts(const CaptureFailure& failure);

// A port that would not open: what() is the window's first line and the facts, for callers that
// only show it.
class CaptureFailureError : public PanelError {
public:
    explicit CaptureFailureError(const CaptureFailure& failure);
    const CaptureFailure& failure() const { return m_failure; }

private:
    CaptureFailure m_failure;
};

Q_DECLARE_METATYPE(CaptureFailure)
