// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/failuretext.h"

#include "decode/models.h"

namespace {

// Turns failure records into the sentences a window shows: the facts, which come from elsewhere,
// followed by advice on what to press or check. A capture failure gets its advice from a separate
// lookup, and one that kept the port from opening is also headed by the device. A card failure is
// handled in a single switch. Reasons without advice leave the facts standing alone.
QString hardwareAdvice(const CaptureFailure& failure) {
    const QList<int> models = failure.modelsOfSize();
    // A model is named only when it is the single candidate; with none or several, the advice
    // stays general.
    if (models.size() == 1)
        return QStringLiteral("Choose \"%1\" under \"Hardware\".")
            .arg(QString::fromUtf8(modelAt(models.first()).caption));
    return QStringLiteral("Check the choice under \"Hardware\".");
}

QString advice(const CaptureFailure& failure) {
    using Reason = CaptureFailure::Reason;
    switch (failure.reason) {
    case Reason::NoDeviceName:
        return QStringLiteral(
            "Type the device into the box beside \"Configure\", or choose it with \"Configure\".");
    case Reason::NoSuchDevice:
        return QStringLiteral("Check that the instrument is plugged in and switched on, and that the device "
                              "box names it (\"Configure\" lists the serial ports).");
    case Reason::PortNotOpen:
        return QStringLiteral("Press \"Open COM port\" first.");
    case Reason::NoAnswer:
        return QStringLiteral("Check that it is switched on, that the port is the instrument's and that the "
                              "choice under \"Hardware\" is its model.");
    case Reason::Stopped:
        return QStringLiteral("Check the cable, then press \"Get screenshot\" again.");
    case Reason::WrongSize:
        return hardwareAdvice(failure);
    case Reason::NotAScreen:
        return QStringLiteral(
            "Check that the port is the instrument's and that the choice under \"Hardware\" "
            "is its model.");
    case Reason::Disconnected:
        return QStringLiteral("Plug it in again, then press \"Open COM port\".");
    // These reasons have no advice here, so they end in the empty string that windowFailureText()
    // tests for.
    case Reason::PermissionDenied:
    case Reason::DeviceInUse:
    case Reason::OpenFailed:
    case Reason::NoScreenDumpCommand:
    case Reason::BadFrame:
    case Reason::WriteFailed:
        break;
    }
    return {};
}

} // namespace

QString windowFailureText(const CaptureFailure& failure) {
    QString text = captureFailureFacts(failure);
    const QString more = advice(failure);
    // The joining space is added only with advice, so the facts never end in a stray one.
    if (!more.isEmpty())
        text += u' ' + more;
    // The advice is already part of text, so it lands on the second line with the facts. Passing
    // both values to one arg() call fills %1 and %2 together, so a percent sign in the device name
    // is not taken for a placeholder.
    if (failure.isOpenFailure())
        return QStringLiteral("Could not open device %1\n%2").arg(failure.device, text);
    return text;
}

QString windowCardFailureText(const CardFailure& failure) {
    using R = CardFailure::Reason;
    const QString facts = cardFailureText(failure);
    switch (failure.reason) {
    case R::PortNotOpen:
        // The one case that replaces the facts instead of adding to them. The other advice strings
        // begin with a space because they are appended directly.
        return QStringLiteral("The port is not open: press \"Open COM port\" first.");
    case R::NoCard:
        return facts + QStringLiteral(" Insert the card and press \"Refresh\".");
    case R::NoFile:
        return facts + QStringLiteral(" Press \"Refresh\" to list the card again.");
    case R::Short:
    case R::OverLong:
    case R::Garbled:
        return facts + QStringLiteral(" Nothing was saved; check the cable and try again.");
    case R::NoAnswer:
        return facts + QStringLiteral(" Check that it is switched on and that the port is the instrument's.");
    case R::Busy:
        return facts + QStringLiteral(" Try again once it has finished.");
    // Nothing in the window is suggested for these, so the facts are returned unchanged.
    case R::NotSupported:
    case R::Refused:
    case R::Disconnected:
    case R::UnsendableName:
        break;
    }
    return facts;
}
