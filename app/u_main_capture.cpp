// The serial link and the capture exchange with the instrument.
#include "app/u_controls.h"
#include "app/u_main.h"
#include "capture/u_setupdialog.h"
#include "decode/models.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {
const QString kOpenCaption = QStringLiteral("Open COM port");
const QString kCloseCaption = QStringLiteral("Close COM port");
// Counted from the latest data, not from the request, so a long dump may take more than a second
// in all.
constexpr int kSilenceMs = 1000;
} // namespace

// Called once from Connect, before FormCreate reads the settings. A second call would connect each
// handler twice.
void TfrmMain::ConnectSerial() {
    connect(&Serial, &SerialLink::RxData, this, [this] { Guarded(this, [this] { SerialRxData(); }); });
    connect(&Serial, &SerialLink::Status, this, &TfrmMain::SerialStatus);
    connect(&Serial, &SerialLink::Disconnected, this, &TfrmMain::SerialDisconnected);
    connect(bitbtnOpen, &QPushButton::clicked, this, [this] { Guarded(this, [this] { btnOpenClick(); }); });
    connect(bitbtnConfig, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { bitbtnConfigClick(); }); });
    connect(btnNew, &QPushButton::clicked, this, [this] { Guarded(this, [this] { btnGetScreenClick(); }); });
    // Fires once per silence; each start() while it runs begins the full interval again.
    m_silence.setSingleShot(true);
    m_silence.setInterval(kSilenceMs);
    connect(&m_silence, &QTimer::timeout, this, &TfrmMain::ReplyFellSilent);
}

void TfrmMain::btnOpenClick() {
    Serial.Device = EditDevice->text();
    if (!Serial.Active())
        Serial.Open(); // a failure ends the click here, the caption unchanged
    else
        Serial.Close();
    // Taken from the link's real state after the call, not from which branch ran.
    bitbtnOpen->setText(Serial.Active() ? kCloseCaption : kOpenCaption);
}

void TfrmMain::bitbtnConfigClick() {
    // The dialog works on the link's own settings, so it is given a closed link.
    if (Serial.Active())
        Serial.Close();
    ShowSerialSetupDialog(this, Serial);
    // The port is closed now whatever happens to the settings file; the controls must say so.
    Guarded(this,
            [this] { Settings->writeString(QStringLiteral("COM"), QStringLiteral("Port"), Serial.Device); });
    // The dialog may have changed the device. Text typed into the field but not yet used is
    // overwritten here.
    EditDevice->setText(Serial.Device);
    SetStatusText(PortClosedText(Serial.Device));
    bitbtnOpen->setText(kOpenCaption);
}

void TfrmMain::SerialStatus(THookSerialReason Reason, const QString& Value) {
    switch (Reason) {
    case HR_SerialClose:
        SetStatusText(QStringLiteral("Port ") + Value + QStringLiteral(" closed"));
        break;
    case HR_Connect:
        SetStatusText(QStringLiteral("Port ") + Value + QStringLiteral(" connected"));
        break;
    case HR_Wait:
        SetStatusText(QStringLiteral("Wait : ") + Value);
        break;
    // Other reasons leave the status text as it is.
    default:
        break;
    }
}

void TfrmMain::SerialDisconnected() {
    // Without this the timer could still run out and put a message about an incomplete reply over
    // the disconnection.
    m_silence.stop();
    bitbtnOpen->setText(kOpenCaption);
    // Comes last because the box waits for the user; the caption behind it is already right.
    ShowErrorMessage(this, QStringLiteral("The instrument on %1 was disconnected.\n"
                                          "Plug it in again, then press \"Open COM port\".")
                               .arg(SerialLink::DevicePath(Serial.Device)));
}

void TfrmMain::btnGetScreenClick() {
    // Sets the sizes and buffers afresh for the selected model, so the reply is measured against
    // the right dump size.
    ApplyModelGeometry(rgHardware->ItemIndex(), Geo, DumpBytes, PixelColors);
    CreateScreenBitmap();
    // The old byte count and the old timer must go before the request is sent, or they would be
    // applied to the new reply.
    Stream.Reset();
    m_silence.stop();
    // Leftovers of an abandoned reply would otherwise be taken for the start of this one.
    Serial.DiscardInput();
    // If this throws, the click ends here and Guarded shows the error.
    Serial.Write(CaptureStream::Request);
    RedrawView();
    UpdateDebugLabels();
}

void TfrmMain::SerialRxData() {
    // A dump arrives in pieces. Each call takes what is there, and the stream uses the dump size
    // to tell whether more is due.
    const CaptureResult result = Stream.Append(Serial.ReadAll(), Geo.DumpSize);
    Label1->setText(ByteCountText(Stream.BytesReceived()));
    ProgressBar1->setValue(ProgressPosition(Stream.BytesReceived(), Geo.PixelCount));
    // Each piece of an unfinished reply starts the second of silence anew; a finished one needs no
    // watching.
    if (Stream.Finished())
        m_silence.stop();
    else
        m_silence.start();
    switch (result) {
    case CaptureResult::Completed: {
        // PlaceDump decodes DumpBytes, so the received data has to be copied there first.
        Stream.DumpBytes(DumpBytes, Geo.DumpSize);
        PlaceDump();
        ProgressBar1->setValue(0);
        const DeviceModel model = rgHardware->ItemIndex();
        // The box keeps its tick while hidden, so the tick alone is not enough: the model must
        // offer resizing as well.
        if (ModelAt(model).resizeShown && cbResize->isChecked())
            Button1Click();
        break;
    }
    case CaptureResult::Mismatch:
    // Both failures carry their text in the stream, so they are reported in the same way.
    case CaptureResult::NoScreenDumpCommand:
        ShowCaptureProblem(Stream.Message());
        break;
    case CaptureResult::Waiting:
    case CaptureResult::Ignored:
        break;
    }
}

void TfrmMain::ReplyFellSilent() {
    // Any other result means the silence needs no report.
    if (Stream.CheckSilence(Geo.DumpSize) == CaptureResult::Mismatch)
        ShowCaptureProblem(Stream.Message());
}

void TfrmMain::ShowCaptureProblem(const QString& message) {
    // The text goes to the status bar and not to a message box, so the user can start another
    // capture without dismissing anything.
    SetStatusText(message);
    ProgressBar1->setValue(0);
}
