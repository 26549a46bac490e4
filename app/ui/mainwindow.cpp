// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/mainwindow.h"

#include "app/inifile.h"
#include "app/pngexport.h"
#include "app/safefile.h"
#include "app/serialportlist.h"
#include "app/serve/shareserver.h"
#include "app/settingslocation.h"
#include "app/ui/aboutwindow.h"
#include "app/ui/colorbutton.h"
#include "app/ui/errorguard.h"
#include "app/ui/failuretext.h"
#include "app/ui/hardwaregroup.h"
#include "app/ui/helpwindow.h"
#include "app/ui/pictureactions.h"
#include "app/ui/portbox.h"
#include "app/ui/recordactions.h"
#include "app/ui/screenview.h"
#include "app/ui/serialsetupdialog.h"
#include "app/ui/zoomactions.h"
#include "app/windowslots.h"
#include "capture/devicename.h"
#include "capture/savedcapture.h"
#include "decode/framedecoder.h"
#include "decode/models.h"
#include "decode/types.h"
#include "image/editor.h"
#include "image/picture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>

namespace {
// Connects the window's controls to the capture session, the editor and the settings file, and
// answers their signals. The constructor builds the widgets, connects them and then loads the
// settings, so each step finds what the earlier ones made. A captured frame goes from the session
// to showCapturedFrame and on to the editor, while failures end in the status bar or a message.
// Port, model and picture choices pass through storeSetting as soon as they change. Closing runs
// storeSettingsOnClose once; it drops the settings object, and storeSetting does nothing from then
// on.
const QString comSection = QStringLiteral("COM");
const QString portKey = QStringLiteral("Port");
const QString identifyKey = QStringLiteral("Identify");
const QString modelSection = QStringLiteral("VNA type");
const QString typeKey = QStringLiteral("Type");
const QString pictureSection = QStringLiteral("Picture");
const QString resizeKey = QStringLiteral("Resize");
const QString folderKey = QStringLiteral("Folder");
const QString openCaption = QStringLiteral("Open COM port");
const QString closeCaption = QStringLiteral("Close COM port");

// What the port was opened with; the identify choice only matters at the next opening.
bool sameLine(const SerialSettings& a, const SerialSettings& b) {
    // Leaves out identify on purpose: configurePort closes an open port when this returns false.
    // Changing baudRate from 9600 to 115200 closes it; changing only identify does not.
    return a.device == b.device && a.baudRate == b.baudRate && a.dataBits == b.dataBits &&
           a.parity == b.parity && a.stopBits == b.stopBits && a.flowControl == b.flowControl;
}
} // namespace

MainWindow::MainWindow(const QString& settingsPath, QWidget* parent)
    : QMainWindow(parent), m_settingsPath(settingsPath), m_editor(new Editor(this)) {
    // Must come first: the widget pointers have no value until it has run, and every later step
    // uses some of them.
    buildLayout();
    m_view->setEditor(m_editor);
    m_pictureActions = new PictureActions(this, m_editor, m_viewScroller);
    m_zoomActions = new ZoomActions(this, m_view);
    // Takes the picture actions by reference, so they must exist by now.
    m_recordActions = new RecordActions(this, m_session, *m_pictureActions);
    m_recordActions->buildControls(m_recordRow, m_recordRow->rect());
    connectControls();
    loadSettings();
    // The number is known only once loadSettings has taken a slot. The first window keeps the
    // plain title; the second gets "(window 2)" after it.
    if (m_windowNumber > 1)
        setWindowTitle(QStringLiteral("%1 (window %2)").arg(windowTitle()).arg(m_windowNumber));
    // Needs m_settings, which loadSettings has just created, for the file's name.
    m_helpWindow = new HelpWindow(m_settings->fileName(), this);
    m_aboutWindow = new AboutWindow(this);
    buildMenu();
    placeWindow();
}

// Covers a window destroyed without being closed. After a normal close storeSettingsOnClose has
// already left the slot, so leaveWindowSlot must bear a second call.
MainWindow::~MainWindow() {
    leaveWindowSlot();
}

void MainWindow::connectControls() {
    connectGuarded(m_hardware, &HardwareGroup::selected, this, [this](int model) { selectModel(model); });
    connectGuarded(m_resizeBox, &QCheckBox::toggled, this, [this] { storeResizeChoice(); });
    connectGuarded(m_openButton, &QPushButton::clicked, this, [this] { openOrClosePort(); });
    connectGuarded(m_configureButton, &QPushButton::clicked, this, [this] { configurePort(); });
    // One button starts and cancels. The session's state decides which, not the caption, so a
    // caption that lags behind cannot start a second capture.
    connectGuarded(m_captureButton, &QPushButton::clicked, this, [this] {
        if (m_session.captureUnderWay())
            cancelCapture();
        else
            requestScreenshot();
    });
    connect(&m_session, &CaptureSession::captureUnderWayChanged, this,
            [this](bool underWay) { showCaptureUnderWay(underWay); });
    m_pictureActions->bind(m_saveButton, m_copyButton, m_lightBackgroundBox);
    connect(m_editor, &Editor::aboutToChangePicture, this, [this] { m_session.stopLive(); });
    connect(m_pictureActions, &PictureActions::folderChanged, this,
            [this](const QString& folder) { storeSetting(pictureSection, folderKey, folder); });
    connect(m_recordActions, &RecordActions::settingChanged, this,
            [this](const QString& section, const QString& key, const QString& value) {
                storeSetting(section, key, value);
            });
    connectGuarded(m_helpButton, &QPushButton::clicked, this, [this] { showHelp(); });
    connectGuarded(m_aboutButton, &QPushButton::clicked, this, [this] { showAbout(); });

    connectGuarded(
        &m_session, &CaptureSession::frameReady, this,
        [this](const QImage& frame, const QString& summary) { showCapturedFrame(frame, summary); });
    connectGuarded(&m_session, &CaptureSession::identified, this,
                   [this](const InstrumentIdentity&, const QString& text) { setStatusText(text); });
    // Signals are not blocked here as they are in loadSettings, so a selection signal raised by
    // this change runs selectModel and the model is stored like one picked by hand.
    connectGuarded(&m_session, &CaptureSession::modelChanged, this,
                   [this](int model) { m_hardware->setCurrentIndex(model); });
    connectGuarded(&m_session, &CaptureSession::problem, this,
                   [this](const CaptureFailure& failure) { showCaptureProblem(windowFailureText(failure)); });
    connectGuarded(&m_session, &CaptureSession::progress, this,
                   [this](qint64 bytes, int percent) { showProgress(bytes, percent); });
    connectGuarded(&m_session, &CaptureSession::disconnected, this,
                   [this](const QString& path) { reportDisconnect(path); });
    connectGuarded(&m_session, &CaptureSession::opened, this, [this](const QString& path) {
        setStatusText(QStringLiteral("Port %1 connected").arg(path));
    });
    connectGuarded(&m_session, &CaptureSession::closed, this, [this](const QString& path) {
        setStatusText(QStringLiteral("Port %1 closed").arg(path));
    });
    // The three signals share one signature, so one loop serves them. The handler asks the session
    // whether it is open instead of inferring it from the signal, and m_portBox as the context
    // ends the connection when the box is destroyed.
    for (auto signal : {&CaptureSession::opened, &CaptureSession::closed, &CaptureSession::disconnected})
        connect(&m_session, signal, m_portBox, [this] { m_portBox->setPollingPaused(m_session.isOpen()); });

    connectLive();
    connectShare();
    connectInstrumentFiles();
    connectWindowSlot();
    connectTools();
}

void MainWindow::loadSettings() {
    const QString path = m_settingsPath.isEmpty() ? settingsFilePath() : m_settingsPath;
    m_settings = std::make_unique<IniFile>(path);
    // Taken before the first read, because ownSection needs this window's number to pick the
    // section.
    m_windowNumber = WindowSlots::instance().take(path);
    // Nothing is written while the stored choices are put back: only a change is.
    const QSignalBlocker blockHardware(m_hardware);
    const QSignalBlocker blockResize(m_resizeBox);
    m_serial.device = m_settings->readString(ownSection(comSection), portKey, QString());
    // With no port stored, the default is picked from the ports no other window holds, so a second
    // window does not start out on the first one's port.
    if (m_serial.device.isEmpty())
        m_serial.device = defaultDevice(WindowSlots::instance().unheld(availableSerialPorts()));
    m_serial.identify = m_settings->readBool(ownSection(comSection), identifyKey, true);
    m_deviceEdit->setText(m_serial.device);
    setStatusText(portClosedText(m_serial.device));
    m_modelName = m_settings->readString(ownSection(modelSection), typeKey, QStringLiteral("F v3.1"));
    // A stored name that no model has falls back to model 0 in the list, while m_modelName keeps
    // the name as it was read. Nothing is written here, so the file keeps it too until a model is
    // picked.
    const int model = findModelBySettingsName(m_modelName).value_or(0);
    m_hardware->setCurrentIndex(model);
    m_session.setModel(model);
    m_resizeBox->setVisible(modelAt(model).smallScreen);
    // Comes after setModel, because the blank picture takes its size from the session's model.
    resetPicture();
    m_resizeBox->setChecked(m_settings->readBool(pictureSection, resizeKey, true));
    m_pictureActions->setFolder(m_settings->readString(pictureSection, folderKey, QString()));
    m_recordActions->loadSettings(*m_settings);
}

// Does nothing while m_settings is null, which is the case before loadSettings and after
// storeSettingsOnClose. Signals that arrive in those times are harmless to the file.
void MainWindow::storeSetting(const QString& section, const QString& key, const QString& value) {
    if (m_settings)
        guarded(this, [&] { m_settings->writeString(section, key, value); });
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    m_shown = true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Asked before anything is shut down, so a refused close leaves the port, sharing and settings
    // as they were. Once m_closed is set the question is not put again.
    if (!m_closed && !m_pictureActions->mayClose()) {
        event->ignore();
        return;
    }
    storeSettingsOnClose();
    event->accept();
}

void MainWindow::storeSettingsOnClose() {
    if (m_closed)
        return;
    // Set before the shutdown steps, so a close that arrives during one of them returns at the
    // check above.
    m_closed = true;
    stopSharing();
    m_session.close();
    // Every choice was written when it was made; the window's place is written when it moved,
    // under this window's own section.
    storeWindowPlace();
    // The place has to be stored before this: it goes under a section named by the window's
    // number, and the slot is what gives that number. The settings object goes last, as storing
    // the place still writes to it.
    leaveWindowSlot();
    m_settings.reset();
}

void MainWindow::selectModel(int model) {
    // The session is told first, because resetPicture below reads the model back from it.
    m_session.setModel(model);
    m_modelName = QString::fromLatin1(modelAt(model).settingsName);
    m_resizeBox->setVisible(modelAt(model).smallScreen);
    // The choice survives a program that never closes its window.
    storeSetting(ownSection(modelSection), typeKey, m_modelName);
    // The next capture is the new model's; the picture stays unless it is the untouched blank.
    if (m_editor->picture()->history()->count() == 0)
        resetPicture();
}

void MainWindow::storeResizeChoice() {
    storeSetting(pictureSection, resizeKey,
                 m_resizeBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void MainWindow::resetPicture() {
    const ModelInfo& m = modelAt(m_session.model());
    QImage blank(m.width(), m.height(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    blank.fill(Qt::white);
    m_editor->startWith(blank);
}

QString MainWindow::typedDevice() const {
    // Trimmed before the check, so " COM3 " becomes "COM3" and a line break at either end does no
    // harm.
    const QString typed = m_deviceEdit->text().trimmed();
    if (!isValidDeviceName(typed))
        throw PanelError(
            QStringLiteral("The device name holds control characters or line breaks; type it again."));
    return typed;
}

void MainWindow::openOrClosePort() {
    if (m_session.isOpen()) {
        m_session.close();
        m_openButton->setText(openCaption);
        return;
    }
    const QString typed = typedDevice();
    // The name is stored before the port is opened, so it is remembered even when the opening
    // fails.
    if (typed != m_serial.device) {
        m_serial.device = typed;
        storeSetting(ownSection(comSection), portKey, typed);
    }
    // Throws if another window has the device, which ends the click before the port is touched.
    claimPort(m_serial.device);
    try {
        m_session.open(m_serial); // a failure ends the click here, the caption unchanged
    } catch (const CaptureFailureError& e) {
        // Gives the claim back when the opening fails; otherwise other windows would find the
        // device taken by a window that does not have it open.
        WindowSlots::instance().releasePort(this);
        throw PanelError(windowFailureText(e.failure()));
    }
    m_openButton->setText(closeCaption);
}

void MainWindow::configurePort() {
    SerialSettings current = m_serial;
    // The dialog starts from what is typed in the box, which may differ from m_serial if the port
    // was not opened since.
    current.device = typedDevice();
    const std::optional<SerialSettings> chosen = SerialSetupDialog::ask(this, current);
    // Cancel leaves everything as it was, an open port included.
    if (!chosen)
        return;
    // Compared before m_serial is overwritten. With COM1 open and COM3 accepted in the dialog, the
    // devices differ and the port is closed below.
    const bool lineChanged = !sameLine(*chosen, m_serial);
    m_serial = *chosen;
    m_deviceEdit->setText(m_serial.device);
    // New line settings take effect on the next opening; the controls must say the port closed.
    if (lineChanged && m_session.isOpen()) {
        m_session.close();
        m_openButton->setText(openCaption);
    }
    // Asked again because the port may just have been closed. A port still open, as when only
    // identify changed, keeps its present message.
    if (!m_session.isOpen())
        setStatusText(portClosedText(m_serial.device));
    storeSetting(ownSection(comSection), portKey, m_serial.device);
    storeSetting(ownSection(comSection), identifyKey,
                 m_serial.identify ? QStringLiteral("1") : QStringLiteral("0"));
}

void MainWindow::requestScreenshot() {
    // Read before the request, since requestCapture may move the session to another state. The
    // check afterwards makes sure a capture was really accepted before the user is told to wait.
    const bool waits = m_session.state() == CaptureSession::State::Quieting;
    m_session.requestCapture();
    // On a slow link the rest of a cancelled screen may take a while.
    if (waits && m_session.captureUnderWay())
        setStatusText(
            QStringLiteral("The instrument is still sending; the capture follows when it has finished."));
}

void MainWindow::cancelCapture() {
    if (!m_session.captureUnderWay())
        return;
    m_session.cancelCapture();
    setStatusText(QStringLiteral("Capture cancelled: the picture stays as it was."));
}

void MainWindow::showCaptureUnderWay(bool underWay) {
    m_captureButton->setText(underWay ? QStringLiteral("Cancel") : QStringLiteral("Get screenshot"));
    m_captureButton->setToolTip(underWay ? QStringLiteral("Cancel the capture (Esc)")
                                         : QStringLiteral("Get screenshot (F5)"));
    m_captureButton->setAccessibleDescription(m_captureButton->toolTip());
    // The cancel action works only while a capture runs.
    m_cancelAction->setEnabled(underWay);
}

void MainWindow::showCapturedFrame(const QImage& frame, const QString& summary) {
    // Shown first, because writeSmallScreenCopy may replace it with the summary and a failure.
    setStatusText(summary);
    const bool upscale = modelAt(m_session.model()).smallScreen && m_resizeBox->isChecked();
    m_editor->takeInstrumentPicture(frame, upscale, m_session.isLive());
    // Live frames are left out, so the file is not rewritten for each one.
    if (upscale && !m_session.isLive())
        writeSmallScreenCopy(summary);
}

void MainWindow::writeSmallScreenCopy(const QString& summary) {
    try {
        const QString path = QDir::current().filePath(QStringLiteral("t.bmp"));
        // Saves the editor's picture, not the frame, so it must follow takeInstrumentPicture.
        saveImageSafely(m_editor->picture()->image(), path, "bmp");
        // Forgetting the old failure after a success lets the same failure be told again if it
        // returns.
        m_smallCopyFailure.clear();
    } catch (const std::exception& e) {
        // Told once, beside the capture's summary: the picture itself is fine.
        const QString failure = QString::fromStdString(e.what());
        // If three captures in a row fail with the same text, the first shows "summary; failure"
        // and the next two show the summary alone. A different text is shown at once.
        if (failure != m_smallCopyFailure)
            setStatusText(QStringLiteral("%1; %2").arg(summary, failure));
        m_smallCopyFailure = failure;
    }
}

void MainWindow::showCaptureProblem(const QString& text) {
    setStatusText(text);
    m_progressBar->setValue(0);
}

void MainWindow::showProgress(qint64, int percent) {
    m_progressBar->setValue(percent);
}

void MainWindow::reportDisconnect(const QString& path) {
    // The controls are put right before the message, so they already show a closed port while it
    // is up.
    m_openButton->setText(openCaption);
    m_progressBar->setValue(0);
    showErrorMessage(this, QStringLiteral("The instrument on %1 was disconnected.\n"
                                          "Plug it in again, then press \"Open COM port\".")
                               .arg(path));
}

// The file is read with the selected model's frame description, so the model in the list decides
// how its bytes are understood.
void MainWindow::openRawCapture() {
    m_openRawDialog->setDirectory(QDir::current());
    if (m_openRawDialog->exec() != QDialog::Accepted || m_openRawDialog->selectedFiles().isEmpty())
        return;
    // Raw or compressed; an unusable file ends here.
    const QImage frame =
        loadSavedCapture(m_openRawDialog->selectedFiles().constFirst(), modelAt(m_session.model()).frame);
    m_editor->takePicture(frame);
}

void MainWindow::showHelp() {
    m_helpWindow->exec();
}

void MainWindow::showAbout() {
    m_aboutWindow->exec();
}

DrawStyle MainWindow::currentStyle() const {
    DrawStyle style;
    style.lineColor = m_lineColorButton->color();
    style.lineWidth = m_lineWidthBox->value();
    style.textColor = m_textColorButton->color();
    style.textBackground = m_textBackgroundButton->color();
    style.fontSize = m_fontSizeBox->value();
    return style;
}

void MainWindow::connectTools() {
    // The id sent is the button's number from buildToolGroups and is used directly as the editor's
    // tool.
    connect(m_toolButtons, &QButtonGroup::idClicked, m_editor, &Editor::setTool);
    connect(m_labelEdit, &QLineEdit::textChanged, m_editor, &Editor::setLabelText);
    // A change to a control styles the next mark and restyles the selected one.
    const auto restyle = [this] { m_editor->setStyle(currentStyle()); };
    for (ColorButton* b : {m_lineColorButton, m_textColorButton, m_textBackgroundButton})
        connect(b, &ColorButton::colorChanged, this, restyle);
    for (QSpinBox* box : {m_lineWidthBox, m_fontSizeBox})
        connect(box, &QSpinBox::valueChanged, this, restyle);
    // A selected mark shows its style in the controls, which then go on from it.
    connect(m_editor, &Editor::styleTaken, this, [this](const DrawStyle& style) { showStyle(style); });
    // The controls got their first values before these connections existed, so no signal carried
    // them. The editor is given them once here.
    m_editor->setStyle(currentStyle());
    m_editor->setLabelText(m_labelEdit->text());
}

void MainWindow::showStyle(const DrawStyle& style) {
    // Without the blockers, the first setColor would call restyle, and currentStyle would hand the
    // editor the new line colour with the four old values, spoiling the selected mark whose style
    // is being shown.
    const QSignalBlocker blockers[] = {QSignalBlocker(m_lineColorButton), QSignalBlocker(m_lineWidthBox),
                                       QSignalBlocker(m_textColorButton),
                                       QSignalBlocker(m_textBackgroundButton), QSignalBlocker(m_fontSizeBox)};
    m_lineColorButton->setColor(style.lineColor);
    m_lineWidthBox->setValue(style.lineWidth);
    m_textColorButton->setColor(style.textColor);
    m_textBackgroundButton->setColor(style.textBackground);
    m_fontSizeBox->setValue(style.fontSize);
}

void MainWindow::setStatusText(const QString& text) {
    // No timeout is given, so the text stays until another message replaces it.
    statusBar()->showMessage(text);
}
