/*
 * Sets the window up from the stored settings, keeps the view and the off-screen picture at the
 * selected model's size, and saves the settings on closing. A model change runs from
 * rgHardwareClick through ApplyModelGeometry, which fills Geo, to SizeView and CreateScreenBitmap;
 * MyCanvasPaint then copies ScreenBitmap to the view. The constructor's order counts: the controls
 * must exist before Connect, and FormCreate relies on the signals being connected. FormClose
 * releases Settings and ScreenBitmap, so code that can run afterwards has to test them.
 */
#include "app/u_main.h"

#include "app/u_controls.h"
#include "app/u_frmAbout.h"
#include "app/u_frmHelp.h"
#include "decode/frame.h"
#include "image/u_paintbox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>

namespace {

const QString kCom = QStringLiteral("COM");
const QString kPort = QStringLiteral("Port");
const QString kVnaType = QStringLiteral("VNA type");
const QString kType = QStringLiteral("Type");
const QString kPicture = QStringLiteral("Picture");
const QString kResize = QStringLiteral("Resize");

} // namespace

TfrmMain::TfrmMain(const QString& settingsPath, QWidget* parent)
    : QMainWindow(parent), m_settingsPath(settingsPath) {
    ReorderedColors.assign(ReorderedColorsSize, 0);
    BuildLayout();
    // This size lasts only until FormCreate fixes the window at 950 by 550.
    resize(1760, 850);
    Connect();
    FormCreate();
    frmHelp = new TfrmHelp(this);
    frmAbout = new TfrmAbout(this);
}

TfrmMain::~TfrmMain() = default;

// Guarded turns an exception from a handler into an error message. Qt does not support exceptions
// that leave a slot called from its event loop, so a new handler that can throw needs the same
// wrapping.
void TfrmMain::Connect() {
    connect(rgHardware, &TRadioGroup::Click, this, [this] { Guarded(this, [this] { rgHardwareClick(); }); });
    connect(cbResize, &QCheckBox::toggled, this, [this] { Guarded(this, [this] { cbResizeClick(); }); });
    connect(MyCanvas, &TPaintBox::Paint, this, [this] { MyCanvasPaint(); });
    connect(BitBtnAbout, &QPushButton::clicked, this, [this] { BitBtnAboutClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(OpenDlg, &QPushButton::clicked, this, [this] { Guarded(this, [this] { OpenDlgClick(); }); });
    ConnectSerial();
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded(this, [this] { Button1Click(); }); });
    connect(btnSave1, &QPushButton::clicked, this, [this] { Guarded(this, [this] { btnSaveClick(); }); });
    connect(MyCanvas, &TPaintBox::MouseDown, this, &TfrmMain::MyCanvasMouseDown);
    connect(MyCanvas, &TPaintBox::MouseMove, this, &TfrmMain::MyCanvasMouseMove);
    connect(MyCanvas, &TPaintBox::MouseUp, this, &TfrmMain::MyCanvasMouseUp);
    connect(ToolLine, &QToolButton::clicked, this, &TfrmMain::ToolLineClick);
    connect(ToolOval, &QToolButton::clicked, this, &TfrmMain::ToolOvalClick);
    connect(ToolPencil, &QToolButton::clicked, this, &TfrmMain::ToolPencilClick);
    connect(LineColor, &TColorButton::ColorChanged, this, &TfrmMain::LineColorColorChanged);
    connect(FontColor, &TColorButton::ColorChanged, this, &TfrmMain::FontColorColorChanged);
    // Font and background colour share one handler, so a change of either has the same effect.
    connect(BackGroundColor, &TColorButton::ColorChanged, this, &TfrmMain::FontColorColorChanged);
    connect(BackGroundColor, &TColorButton::clicked, this, &TfrmMain::BackGroundColorClick);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TfrmMain::SpinEdit1Change);
    connect(seFontSize, &QSpinBox::valueChanged, this, &TfrmMain::seFontSizeChange);
}

void TfrmMain::FormCreate() {
    // 1. The settings file beside the executable.
    const QString path =
        m_settingsPath.isEmpty()
            ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("PanelSnap.ini"))
            : m_settingsPath;
    Settings = std::make_unique<IniFile>(path);
    // 2. Serial device.
    const QString device = Settings->readString(kCom, kPort, QStringLiteral("9"));
    // The link, the edit field and the status bar must all name the same device from the start.
    Serial.Device = device;
    EditDevice->setText(device);
    SetStatusText(PortClosedText(device));
    // 3. Model.
    Geo.ModelName = Settings->readString(kVnaType, kType, QStringLiteral("F v3.1"));
    // A stored name that matches no model skips this block: the radio group stays on its first
    // item.
    if (const auto model = FindModelBySettingsName(Geo.ModelName)) {
        // Selecting another item than the first raises Click and so runs rgHardwareClick in full.
        Guarded(this, [&] { rgHardware->SetItemIndex(*model); });
        // Needed although rgHardwareClick does the same: for model 0 the item is already selected,
        // no Click is raised, and the geometry would stay unset.
        ApplyModelGeometry(*model, Geo, DumpBytes, PixelColors);
        cbResize->setVisible(ModelAt(*model).resizeShown);
    }
    // 4., 5. View and off-screen image.
    SizeView(Geo.ScreenWidth, Geo.ScreenHeight);
    // Must come before the colours are set below, since BitmapCanvas() is null until the bitmap
    // exists.
    CreateScreenBitmap();
    // 6., 7.
    PixelColors.resize(size_t(Geo.PixelCount), 0);
    Label1->clear();
    // 8. Colours.
    ApplyLineColor();
    ViewCanvas().SetBrushColor(LineColor->ButtonColor());
    BitmapCanvas()->SetBrushColor(LineColor->ButtonColor());
    // 9. Shrinking to the working area hides the debugging areas.
    setFixedSize(950, 550);
    // 10.
    gbDebug->hide();
    Image1->hide();
    imgsrc->hide();
    GroupBox1->hide();
    // 11. Unticking from a stored false raises cbResizeClick, which stores it again.
    const bool resize = Settings->readBool(kPicture, kResize, true);
    Guarded(this, [&] { cbResize->setChecked(resize); });
}

void TfrmMain::BitBtnAboutClick() {
    frmAbout->exec();
}

void TfrmMain::BitBtn2Click() {
    frmHelp->exec();
}

void TfrmMain::FormShow() {
    ApplyLineColor();
}

void TfrmMain::showEvent(QShowEvent* event) {
    // Show events come again, for instance after the window was hidden. Only the first one centres
    // it, so a place the user chose is kept.
    if (!m_shown) {
        m_shown = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            // Centres the whole frame, title bar included, in the area that panels leave free. A
            // 950 by 550 frame in a free area of 1920 by 1040 at the origin lands at 485, 245.
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        FormShow();
    }
    QMainWindow::showEvent(event);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TfrmMain::FormClose() {
    // A second close, or a direct call followed by one, must not write the settings again:
    // Settings is already gone by then.
    if (m_closed)
        return;
    m_closed = true;
    // The link and the timer stop first, so that no late reply starts work on the bitmap released
    // below.
    Serial.Close();
    m_silence.stop();
    // The window closes even when the settings cannot be written; the user hears of it once.
    QString failure;
    // Each write is tried on its own, so a failure of the first does not skip the second.
    const auto attempt = [&failure](auto&& write) {
        try {
            write();
        } catch (const std::exception& e) {
            // Only the first failure is kept.
            if (failure.isEmpty())
                failure = QString::fromStdString(e.what());
        }
    };
    if (Settings) {
        attempt([&] { Settings->writeString(kVnaType, kType, Geo.ModelName); });
        attempt([&] { Settings->writeBool(kPicture, kResize, cbResize->isChecked()); });
    }
    // From here on a tick in the resize box is no longer stored, as cbResizeClick finds no
    // Settings.
    Settings.reset();
    ScreenBitmap.reset();
    // Shown last because the message box runs its own event loop; by then everything is already
    // released and paint events find no bitmap to draw.
    if (!failure.isEmpty())
        ShowErrorMessage(this, failure);
}

void TfrmMain::rgHardwareClick() {
    // The item's position is used directly as the model, so the radio items must stand in the same
    // order as the model table.
    const DeviceModel model = rgHardware->ItemIndex();
    // Comes first: the name stored below and the sizes used after it are read from Geo, which this
    // call fills.
    ApplyModelGeometry(model, Geo, DumpBytes, PixelColors);
    cbResize->setVisible(ModelAt(model).resizeShown);
    // The choice survives a program that never closes its window.
    Guarded(this, [&] { Settings->writeString(kVnaType, kType, Geo.ModelName); });
    // Reached even when the name could not be stored, since that error is caught and shown on the
    // spot.
    SizeView(Geo.ScreenWidth, Geo.ScreenHeight);
    CreateScreenBitmap();
}

void TfrmMain::cbResizeClick() {
    if (Settings)
        Settings->writeBool(kPicture, kResize, cbResize->isChecked());
}

void TfrmMain::SizeView(int width, int height) {
    MyCanvas->SetSize(width, height);
    // The scroller is 4 pixels larger each way than the canvas: a 480 by 320 screen gets 484 by
    // 324.
    CanvasScroller->setFixedSize(width + 4, height + 4);
}

// Replaces the bitmap instead of clearing it, so whatever was drawn is lost and a Canvas pointer
// taken earlier from BitmapCanvas() is no longer valid.
void TfrmMain::CreateScreenBitmap() {
    ScreenBitmap = std::make_unique<Bitmap>();
    ScreenBitmap->SetSize(Geo.ScreenWidth, Geo.ScreenHeight);
    Canvas& canvas = ScreenBitmap->GetCanvas();
    // Filled while the brush still has its starting style; bsClear is set only afterwards.
    canvas.FillRect(0, 0, ScreenBitmap->Width(), ScreenBitmap->Height());
    canvas.SetBrushStyle(bsClear);
    ViewCanvas().SetBrushStyle(bsClear);
    // The new bitmap's canvas knows nothing of the chosen pen colour, so it is set again.
    ApplyLineColor();
    SizeView(Geo.ScreenWidth, Geo.ScreenHeight);
    MyCanvasPaint();
    imgsrc->ClearPicture();
    Image1->ClearPicture();
}

Canvas& TfrmMain::ViewCanvas() const {
    return MyCanvas->GetCanvas();
}

// Paint events can arrive while there is no bitmap, after FormClose for one; the view is then left
// alone.
void TfrmMain::MyCanvasPaint() {
    if (ScreenBitmap)
        ViewCanvas().Draw(0, 0, ScreenBitmap->Image());
}

void TfrmMain::RedrawView() {
    MyCanvasPaint();
}

void TfrmMain::ApplyLineColor() {
    // Without a bitmap only the view's pen changes; CreateScreenBitmap calls this again for the
    // next one.
    BothCanvases([this](Canvas& c) { c.SetPenColor(LineColor->ButtonColor()); });
}

void TfrmMain::UpdateDebugLabels() {
    // The label numbers do not follow the values: Label13 takes the width and Label12 the height.
    // Both Label14 and Label23 show the pixel count.
    const std::pair<QLabel*, qint32> values[] = {{Label13, Geo.ScreenWidth},   {Label12, Geo.ScreenHeight},
                                                 {Label15, Geo.DumpSize},      {Label14, Geo.PixelCount},
                                                 {Label19, MyCanvas->width()}, {Label21, MyCanvas->height()},
                                                 {Label23, Geo.PixelCount}};
    for (const auto& [label, value] : values)
        label->setText(QString::number(value));
}

void TfrmMain::SetStatusText(const QString& text) {
    // Given without a timeout, so the text stays until it is replaced and StatusText can read it
    // back.
    statusBar()->showMessage(text);
}

QString TfrmMain::StatusText() const {
    return statusBar()->currentMessage();
}
