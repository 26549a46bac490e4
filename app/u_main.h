#pragma once

#include "app/inifile.h"
#include "capture/capture_stream.h"
#include "capture/serial_link.h"
#include "decode/models.h"
#include "image/canvas.h"

#include <QMainWindow>
#include <QTimer>
#include <memory>

class QCheckBox;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class TColorButton;
class TImage;
class TPaintBox;
class TRadioGroup;
class TfrmAbout;
class TfrmHelp;

// The main window. Controls are public, as on a designer form, so that tests reach them the
// way a user does.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // settingsPath: the settings file; empty means "PanelSnap.ini" beside the executable.
    explicit TfrmMain(const QString& settingsPath = QString(), QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Working area.
    QPushButton* bitbtnConfig;
    QLineEdit* EditDevice;
    QPushButton* bitbtnOpen;
    QPushButton* btnNew;
    QCheckBox* cbResize;
    QProgressBar* ProgressBar1;
    QPushButton* btnSave1;
    QPushButton* BitBtn2;
    QPushButton* BitBtnAbout;
    QScrollArea* CanvasScroller;
    TPaintBox* MyCanvas;
    TRadioGroup* rgHardware;
    QGroupBox* GroupBox2;
    QToolButton* ToolLine;
    QToolButton* ToolPencil;
    QToolButton* ToolOval;
    QLineEdit* edtText;
    QGroupBox* GroupBox3;
    TColorButton* FontColor;
    QSpinBox* seFontSize;
    TColorButton* BackGroundColor;
    TColorButton* LineColor;
    QSpinBox* SpinEdit1;
    // Debugging areas, hidden from start-up on.
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QPushButton* OpenDlg;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QGroupBox* gbDebug;
    QLabel* Label12;
    QLabel* Label13;
    QLabel* Label14;
    QLabel* Label15;
    QLabel* Label19;
    QLabel* Label21;
    QLabel* Label23;
    QPlainTextEdit* Memo1;
    TImage* Image1;
    TImage* imgsrc;
    QFrame* Panel1;
    QFrame* Panel2;
    QFrame* Panel3;
    QFrame* Panel4;
    QFileDialog* Save;
    QFileDialog* Open;
    // Created right after this window, shown modally by its buttons.
    TfrmHelp* frmHelp;
    TfrmAbout* frmAbout;

    // The program's working state, shared by the handlers below.
    std::unique_ptr<IniFile> Settings;
    Geometry Geo; // ModelName, ScreenWidth, ScreenHeight, PixelCount, DumpSize
    TByteArr DumpBytes;
    ColorArr PixelColors;
    ColorArr ReorderedColors;
    std::unique_ptr<Bitmap> ScreenBitmap;
    SerialLink Serial;
    CaptureStream Stream; // ReceiveBuffer and BytesReceived of the capture under way
    bool PenDown = false;
    int AnchorX = 0;
    int AnchorY = 0;

    QString StatusText() const;

    // Handlers and routines, callable as the window's own code calls them.
    void FormCreate();
    void FormShow();
    void FormClose();
    void rgHardwareClick();
    void cbResizeClick();
    void CreateScreenBitmap();
    void MyCanvasPaint();
    void RedrawView();
    void ApplyLineColor();
    void UpdateDebugLabels();
    void BitBtnAboutClick();
    void BitBtn2Click();
    void Button4Click() {}
    void OpenDlgClick();

    void btnOpenClick();
    void bitbtnConfigClick();
    void SerialStatus(THookSerialReason Reason, const QString& Value);
    void btnGetScreenClick();
    void SerialRxData();

    void Button1Click();
    void btnSaveClick();

    void MyCanvasMouseDown(Qt::MouseButton Button, int X, int Y);
    void MyCanvasMouseMove(int X, int Y);
    void MyCanvasMouseUp(Qt::MouseButton Button, int X, int Y);
    void ToolLineClick();
    void ToolOvalClick();
    void ToolPencilClick();
    void LineColorColorChanged();
    void SpinEdit1Change();
    void seFontSizeChange();
    void FontColorColorChanged();
    void BackGroundColorClick() {}

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    void BuildToolGroups();
    void BuildDebugAreas();
    void Connect();
    void ConnectSerial();
    void SerialDisconnected();
    void ReplyFellSilent();
    void ShowCaptureProblem(const QString& message);
    void SizeView(int width, int height);
    void SetStatusText(const QString& text);
    Canvas* BitmapCanvas() const { return ScreenBitmap ? &ScreenBitmap->GetCanvas() : nullptr; }
    Canvas& ViewCanvas() const;
    // Settings that go to both canvases: the picture's first, then the view's.
    template <typename F> void BothCanvases(F&& set) {
        if (Canvas* bitmap = BitmapCanvas())
            set(*bitmap);
        set(ViewCanvas());
    }
    void TextStamp(int X, int Y);
    // Decodes DumpBytes with the selected model and shows the picture.
    void PlaceDump();

    QString m_settingsPath;
    // A reply that stops short of its frame ends with a prompt and then silence.
    QTimer m_silence;
    bool m_shown = false;
    bool m_closed = false;
};
