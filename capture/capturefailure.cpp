// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/capturefailure.h"

#include "capture/capturestream.h"

#include "decode/models.h"

#include <QLocale>
#include <QStringList>

// Puts a failed capture into words and tells which models would send a raw frame of a given size.
// The size lookup walks the model table and keeps, in table order, the text-shell models whose
// frame has exactly that many bytes; the result may be empty. Both the wording of the senders and
// the failure's own model list rest on it. The facts text picks one sentence by reason and reads
// only the fields that reason fills, and the error class puts the device name in front of it.
QList<int> modelsSendingSize(qint64 pixelBytes) {
    QList<int> models;
    for (int i = 0; i < modelCount(); ++i)
        if (modelAt(i).protocol == WireProtocol::TextShell && modelAt(i).frame.pixelBytes() == pixelBytes)
            models << i;
    return models;
}

QString sizeSendersText(qint64 pixelBytes) {
    const QList<int> models = modelsSendingSize(pixelBytes);
    if (models.isEmpty())
        return QStringLiteral("a size no known model sends");
    QStringList names;
    QStringList fNames; // the NanoVNA-F layouts share their size; the frame tells them apart
    // The conditional picks the list to append to, so NanoVNA-F captions are kept apart from the
    // others.
    for (int model : models)
        (modelAt(model).family == InstrumentFamily::NanoVnaF ? fNames : names)
            << QString::fromUtf8(modelAt(model).caption);
    // Several NanoVNA-F models become one entry at the front, a single one keeps its caption. Two
    // of them and a model X read "as the NanoVNA-F models or X would".
    if (fNames.size() > 1)
        names.prepend(QStringLiteral("the NanoVNA-F models"));
    else
        names = fNames + names;
    return QStringLiteral("as %1 would").arg(names.join(QStringLiteral(" or ")));
}

// Only WrongSize stores pixel bytes of a whole frame in `received`; a count from another reason
// could match a model by chance.
QList<int> CaptureFailure::modelsOfSize() const {
    if (reason != Reason::WrongSize)
        return {};
    return modelsSendingSize(received);
}

// A new Reason needs its case here, or its text comes out empty.
QString captureFailureFacts(const CaptureFailure& failure) {
    // Groups the digits of byte counts as the user's locale does.
    const QLocale locale;
    switch (failure.reason) {
    case CaptureFailure::Reason::NoDeviceName:
        return QStringLiteral("No device name is set.");
    case CaptureFailure::Reason::NoSuchDevice:
        return QStringLiteral("There is no such device.");
    case CaptureFailure::Reason::PermissionDenied:
        // The way to access is the same from the window and the command line. The udev rule
        // comes first: it needs no new login, and no group of its own.
        return QStringLiteral("You may not use this device: install PanelSnap's udev rule "
                              "(70-panelsnap.rules, part of the package) and plug the instrument in "
                              "again, or join the group \"%1\" (\"sudo usermod -aG %1 $USER\", then "
                              "log in again).")
            .arg(failure.detail);
    case CaptureFailure::Reason::DeviceInUse:
        return QStringLiteral("The device is in use by another program. Close that program and try again.");
    case CaptureFailure::Reason::OpenFailed:
        return QStringLiteral("The system reports: %1").arg(failure.detail);
    case CaptureFailure::Reason::PortNotOpen:
        return QStringLiteral("The port is not open.");
    case CaptureFailure::Reason::NoAnswer:
        return QStringLiteral("The instrument did not answer.");
    case CaptureFailure::Reason::Stopped:
        return QStringLiteral("The instrument stopped after %1 of %2 bytes.")
            .arg(locale.toString(failure.received), locale.toString(failure.expected));
    case CaptureFailure::Reason::WrongSize:
        return mismatchText(failure.received, failure.expected);
    case CaptureFailure::Reason::NoScreenDumpCommand:
        return QStringLiteral("The instrument has no screen dump command (it answered \"capture?\"); "
                              "its firmware cannot send screenshots.");
    case CaptureFailure::Reason::NotAScreen:
        return QStringLiteral("The device sent %1 bytes and no answer to the screen request among them.")
            .arg(locale.toString(failure.received));
    // `detail` comes without its full stop, which is added here.
    case CaptureFailure::Reason::BadFrame:
        return failure.detail + u'.';
    case CaptureFailure::Reason::Disconnected:
        return QStringLiteral("The instrument on %1 was disconnected.").arg(failure.device);
    case CaptureFailure::Reason::WriteFailed:
        return QStringLiteral("Could not send to the instrument on %1: %2.").arg(failure.device, failure.detail);
    }
    return {};
}

// The base class is built first, so the text comes from the parameter and not from `m_failure`.
// The copy lets a catcher look at the reason instead of parsing the text.
CaptureFailureError::CaptureFailureError(const CaptureFailure& failure)
    : PanelError(
          QStringLiteral("Could not open device %1\n%2").arg(failure.device, captureFailureFacts(failure))),
      m_failure(failure) {}
