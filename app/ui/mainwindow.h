// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/capturesession.h"
#include "capture/seriallink.h"
#include "image/drawstyle.h"

#include <QMainWindow>
#include <memory>

class AboutWindow;
class QAction;
class ColorButton;
class Editor;
class PictureActions;
class PortBox;
class HardwareGroup;
class HelpWindow;
class InstrumentFilesDialog;
class QAction;
class IniFile;
class Picture;
class QButtonGroup;
class QCheckBox;
class QFileDialog;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QLabel;
class RecordActions;
class ScreenView;
class ShareServer;
class ZoomActions;

// The main window: the capture controls, the picture's view and the controls of its tools,
// wired to the work: CaptureSession for the instrument, Editor for the picture and its marks.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // settingsPath: the settings file; empty means "PanelSnap.ini" where settingsFilePath() puts it.
    explicit MainWindow(const QString& settingsPath = QString(), QWidget* parent = nullptr);
    ~MainWindow() override;

    // "New window" (Ctrl+N): another window with its own port, model and picture.
    QAction* newWindowAction() const { return m_newWindowAction; }
    // 1 for the first window; names the window's own settings (see WindowSlots).
    int windowNumber() const { return m_windowNumber; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void selectModel(int model);
    void storeResizeChoice();
    void openOrClosePort();
    void configurePort();
    void requestScreenshot();
    void showCapturedFrame(const QImage& frame, const QString& summary);
    void showCaptureProblem(const QString& text);
    void showProgress(qint64 bytes, int percent);
    void reportDisconnect(const QString& path);
    void openRawCapture();
    void showHelp();
    void showAbout();
    void toggleLive(bool on);
    void showLiveStarted(bool pushes);
    void showLiveStopped();
    void toggleShare(bool on);
    void cancelCapture();
    void showCaptureUnderWay(bool underWay);
    void showInstrumentFiles();

private:
    void buildLayout();
    void buildToolGroups();
    void arrangeControls();
    void buildMenu();
    // At the size and place stored under [Window], where that is on a screen.
    void placeWindow();
    void storeWindowPlace();
    void connectControls();
    void loadSettings();
    void storeSettingsOnClose();
    // The device box's text; a name with control characters throws PanelError.
    QString typedDevice() const;
    // Writes one setting now; a file that cannot be written is reported, not fatal.
    void storeSetting(const QString& section, const QString& key, const QString& value);
    void resetPicture();
    // The enlarged small screen of a capture, also written to "t.bmp" in the current folder.
    void writeSmallScreenCopy(const QString& summary);
    void setStatusText(const QString& text);
    DrawStyle currentStyle() const;
    void connectTools();
    void showStyle(const DrawStyle& style);
    void connectLive();
    // "[Live] TouchHoldMs=": how long a tap holds the instrument's touch.
    int touchHoldSetting() const;
    void connectShare();
    // "Instrument files...": the action, its button in the status bar, and the window it opens.
    void connectInstrumentFiles();
    void connectWindowSlot();
    void openNewWindow();
    // The section of one of this window's own settings: window 1 keeps `firstWindowSection`.
    QString ownSection(const QString& firstWindowSection) const;
    // Throws PanelError naming the window that has the device open already.
    void claimPort(const QString& device);
    void leaveWindowSlot();
    void showShareState();
    void stopSharing();

    QString m_settingsPath;
    int m_windowNumber = 0; // 0 until the settings are read, and after the window has closed
    QAction* m_newWindowAction = nullptr;
    std::unique_ptr<IniFile> m_settings;
    SerialSettings m_serial;
    QString m_modelName; // as stored: a name no model has is written back unchanged
    CaptureSession m_session;
    std::unique_ptr<ShareServer> m_share; // after the session: goes first
    Editor* m_editor;
    bool m_shown = false;
    bool m_closed = false;
    QString m_smallCopyFailure; // why "t.bmp" could not be written, told once

    QRect m_placedGeometry; // as placed or last stored: a change is what gets written
    bool m_placedMaximized = false;
    bool m_placeStored = false; // the window opened where it was left, not where it was put

    QPushButton* m_configureButton;
    PortBox* m_portBox;
    QLineEdit* m_deviceEdit; // the port box's text
    QPushButton* m_openButton;
    QPushButton* m_captureButton;
    QPushButton* m_liveButton;
    QPushButton* m_shareButton = nullptr;
    QLabel* m_shareLabel = nullptr;
    QCheckBox* m_resizeBox;
    QProgressBar* m_progressBar;
    QPushButton* m_saveButton;
    QPushButton* m_copyButton;
    QCheckBox* m_lightBackgroundBox;
    QPushButton* m_helpButton;
    QPushButton* m_aboutButton;
    QScrollArea* m_viewScroller;
    ScreenView* m_view;
    HardwareGroup* m_hardware;
    QButtonGroup* m_toolButtons;
    QList<QAction*> m_toolActions;
    QAction* m_cancelAction = nullptr;
    QWidget* m_recordRow;
    QLineEdit* m_labelEdit;
    ColorButton* m_textColorButton;
    QSpinBox* m_fontSizeBox;
    ColorButton* m_textBackgroundButton;
    ColorButton* m_lineColorButton;
    QSpinBox* m_lineWidthBox;
    QFileDialog* m_openRawDialog;
    PictureActions* m_pictureActions;
    ZoomActions* m_zoomActions;
    RecordActions* m_recordActions;
    HelpWindow* m_helpWindow;
    AboutWindow* m_aboutWindow;
    QAction* m_instrumentFilesAction = nullptr;
    InstrumentFilesDialog* m_instrumentFiles = nullptr;
};
