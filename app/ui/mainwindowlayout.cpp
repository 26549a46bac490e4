// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls at their places. Places are logical pixels at 96 dpi.
#include "app/ui/colorbutton.h"
#include "app/ui/hardwaregroup.h"
#include "app/ui/mainwindow.h"
#include "app/ui/screenview.h"
#include "decode/models.h"
#include "image/editor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>

namespace {

template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A screen reader names a captioned control by its caption and reads the tooltip's longer text
// as the description.
template <typename W> W* described(W* widget, const QString& text) {
    widget->setToolTip(text);
    widget->setAccessibleDescription(text);
    return widget;
}

// A control without a caption (a tool, a colour, a number) is named by what it sets.
template <typename W> W* described(W* widget, const QString& name, const QString& text) {
    widget->setAccessibleName(name);
    return described(widget, text);
}

QPushButton* pictureButton(QWidget* parent, const char* name, const QString& caption, const char* icon,
                           const QRect& place) {
    auto* b = named(new QPushButton(caption, parent), name);
    b->setIcon(QIcon(QStringLiteral(":/resources/icons/%1.png").arg(QLatin1String(icon))));
    b->setGeometry(place);
    return b;
}

QLabel* textLabel(QWidget* parent, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QSpinBox* numberBox(QWidget* parent, const char* name, const QRect& place, int low, int high, int value) {
    auto* box = named(new QSpinBox(parent), name);
    box->setGeometry(place);
    box->setRange(low, high);
    box->setValue(value);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

} // namespace

void MainWindow::buildLayout() {
    setWindowTitle(QStringLiteral("Panel Snap SE v.0.96"));
    setWindowIcon(QIcon(QStringLiteral(":/resources/icons/panelsnap.png")));
    // Fixed border with system menu and minimise only.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* client = new QWidget(this);
    setCentralWidget(client);
    statusBar()->setFixedHeight(23);
    statusBar()->setSizeGripEnabled(false);

    m_configureButton =
        pictureButton(client, "configureButton", QStringLiteral("Configure"), "configure", {2, 4, 91, 32});
    m_deviceEdit = named(new QLineEdit(QStringLiteral("COM9"), client), "deviceEdit");
    // Wide enough for a whole Linux path such as "/dev/ttyACM0".
    m_deviceEdit->setGeometry(96, 9, 98, 23);
    m_deviceEdit->setAccessibleName(QStringLiteral("Serial device"));
    m_deviceEdit->setStyleSheet(QStringLiteral("QLineEdit { background-color: #eefede; font-size: 12px; }"));
    m_deviceEdit->setToolTip(
        QStringLiteral("Name of the  serial port\nex :  \nWindows :  COM1\nLinux : /dev/ttyS0"));
    m_openButton =
        pictureButton(client, "openButton", QStringLiteral("Open COM port"), "port", {197, 4, 128, 32});
    m_captureButton = pictureButton(client, "captureButton", QStringLiteral("Get screenshot"), "capture",
                                    {328, 4, 128, 32});
    described(m_configureButton,
              QStringLiteral("Choose the serial port from a list and set its line settings"));
    described(m_openButton, QStringLiteral("Open the serial port named in the box, or close it"));
    m_captureButton->setShortcut(QKeySequence(Qt::Key_F5));
    described(m_captureButton, QStringLiteral("Get screenshot (F5)"));
    m_liveButton = pictureButton(client, "liveButton", QStringLiteral("Live"), "live", {459, 4, 62, 32});
    m_liveButton->setCheckable(true);
    m_liveButton->setShortcut(QKeySequence(Qt::Key_F6));
    described(m_liveButton,
              QStringLiteral("Live screen: follow the instrument and touch it with the mouse (F6)"));
    m_resizeBox = named(new QCheckBox(QStringLiteral("Resize"), client), "resizeBox");
    m_resizeBox->setGeometry(527, 2, 60, 18);
    m_resizeBox->setChecked(true);
    m_resizeBox->hide();
    m_progressBar = named(new QProgressBar(client), "progressBar");
    m_lightBackgroundBox =
        named(new QCheckBox(QStringLiteral("Light background"), client), "lightBackgroundBox");
    m_lightBackgroundBox->setGeometry(527, 20, 124, 18);
    described(m_lightBackgroundBox, QStringLiteral("Invert the colours for printing (Ctrl+I)"));
    // In the status bar, where the capture's messages are.
    m_progressBar->setFixedSize(166, 12);
    statusBar()->addPermanentWidget(m_progressBar);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    m_copyButton = pictureButton(client, "copyButton", QStringLiteral("Copy"), "copy", {656, 4, 66, 32});
    described(m_copyButton, QStringLiteral("Copy the picture to the clipboard (Ctrl+C)"));
    m_saveButton = pictureButton(client, "saveButton", QStringLiteral("Save As"), "save", {725, 4, 78, 32});
    described(m_saveButton,
              QStringLiteral("Save the picture as a file (Ctrl+Shift+S; Ctrl+S saves at once)"));
    m_helpButton = pictureButton(client, "helpButton", QStringLiteral("&Help"), "help", {808, 4, 75, 32});
    described(m_helpButton, QStringLiteral("How to use PanelSnap: the keys, Live and touch, marking up, the "
                                           "command line (Alt+H)"));
    m_aboutButton =
        pictureButton(client, "aboutButton", QStringLiteral("About..."), "about", {886, 4, 86, 32});
    described(m_aboutButton, QStringLiteral("PanelSnap's version and licence"));

    m_viewScroller = named(new QScrollArea(client), "viewScroller");
    m_viewScroller->setGeometry(2, 40, 806, 486);
    m_viewScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_viewScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_viewScroller->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_viewScroller->setLineWidth(2);
    m_viewScroller->setWidgetResizable(false);
    m_view = named(new ScreenView, "screenView");
    m_viewScroller->setWidget(m_view);

    QStringList captions;
    for (const ModelInfo& m : modelTable())
        captions << QString::fromLatin1(m.caption);
    m_hardware = named(new HardwareGroup(QStringLiteral("Hardware"), captions, client), "hardwareGroup");
    m_hardware->setGeometry(810, 40, 174, 178);

    buildToolGroups();

    m_openRawDialog = named(new QFileDialog(this), "openRawDialog");
    m_openRawDialog->setAcceptMode(QFileDialog::AcceptOpen);
    m_openRawDialog->setFileMode(QFileDialog::ExistingFile);
    m_openRawDialog->setNameFilters(
        {QStringLiteral("Screen dump files (*.hex)"), QStringLiteral("All files (*)")});
    m_openRawDialog->setDefaultSuffix(QStringLiteral("hex"));
    m_openRawDialog->setOption(QFileDialog::DontUseNativeDialog, true);

    // Tab walks the controls as they are read: the top row left to right, then the panels on the
    // right from top to bottom.
    QList<QWidget*> order{m_configureButton, m_deviceEdit, m_openButton,         m_captureButton,
                          m_liveButton,      m_resizeBox,  m_lightBackgroundBox, m_copyButton,
                          m_saveButton,      m_helpButton, m_aboutButton,        m_viewScroller};
    for (int i = 0; m_hardware->item(i); ++i)
        order << m_hardware->item(i);
    order << m_labelEdit;
    for (QAbstractButton* b : m_toolButtons->buttons())
        order << b;
    order << m_textColorButton << m_fontSizeBox << m_textBackgroundButton << m_lineWidthBox
          << m_lineColorButton;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void MainWindow::buildToolGroups() {
    QWidget* client = centralWidget();
    auto* drawing = named(new QGroupBox(QStringLiteral("Drawing tools"), client), "drawingGroup");
    drawing->setGeometry(810, 221, 174, 140);
    // Inner places count from below the group's caption.
    auto* tools = new QWidget(drawing);
    tools->setGeometry(2, 17, 170, 121);
    textLabel(tools, QStringLiteral("Text:"), 3, 1);
    m_labelEdit = named(new QLineEdit(tools), "labelEdit");
    m_labelEdit->setGeometry(4, 16, 162, 23);
    described(m_labelEdit, QStringLiteral("Label text"),
              QStringLiteral("Type a label, then right-click the picture where it goes"));

    m_toolButtons = new QButtonGroup(this);
    m_toolButtons->setExclusive(true);
    const struct {
        const char* name;
        const char* icon;
        const char* hint;
        char key;
    } toolButtons[] = {{"lineToolButton", "line", "Straight line", 'L'},
                       {"freehandToolButton", "pencil", "Freehand line", 'F'},
                       {"ellipseToolButton", "oval", "Ellipse", 'E'},
                       {"arrowToolButton", "arrow", "Arrow", 'A'},
                       {"rectangleToolButton", "rectangle", "Rectangle", 'R'},
                       {"markerToolButton", "marker", "Numbered marker", 'N'},
                       {"highlighterToolButton", "highlighter", "Highlighter", 'H'},
                       {"cropToolButton", "crop", "Crop", 'C'}};
    static_assert(std::size(toolButtons) == Editor::ToolCount, "a button for each of the editor's tools");
    const int columns[] = {3, 44, 85, 126};
    for (int i = 0; i < Editor::ToolCount; ++i) {
        auto* b = named(new QToolButton(tools), toolButtons[i].name);
        b->setCheckable(true);
        b->setIcon(QIcon(QStringLiteral(":/resources/icons/%1.png").arg(QLatin1String(toolButtons[i].icon))));
        b->setIconSize(QSize(22, 22));
        const QChar key = QLatin1Char(toolButtons[i].key);
        const QString hint = QLatin1String(toolButtons[i].hint);
        described(b, hint, QStringLiteral("%1 (%2)").arg(hint, key));
        b->setGeometry(columns[i % 4], 47 + 34 * (i / 4), 37, 31);
        m_toolButtons->addButton(b, i);
        // A letter typed into a text or number box stays there: those boxes take the key first.
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, b, &QToolButton::click);
    }
    m_toolButtons->button(0)->setChecked(true);

    auto* settingsGroup = named(new QGroupBox(QStringLiteral("Settings"), client), "settingsGroup");
    settingsGroup->setGeometry(810, 364, 174, 136);
    auto* settings = new QWidget(settingsGroup);
    settings->setGeometry(2, 17, 170, 117);
    textLabel(settings, QStringLiteral("Font"), 6, 0);
    textLabel(settings, QStringLiteral("Text"), 63, 7);
    m_textColorButton = named(new ColorButton(QColor(255, 255, 0), settings), "textColorButton");
    described(m_textColorButton, QStringLiteral("Text colour"), QStringLiteral("Colour of the labels' text"));
    m_textColorButton->setGeometry(90, 0, 29, 26);
    textLabel(settings, QStringLiteral("Size"), 6, 19);
    m_fontSizeBox = numberBox(settings, "fontSizeBox", {7, 35, 39, 23}, 6, 68, 12);
    described(m_fontSizeBox, QStringLiteral("Font size"), QStringLiteral("Size of the labels' text"));
    textLabel(settings, QStringLiteral("Back"), 63, 38);
    m_textBackgroundButton =
        named(new ColorButton(desktopBackgroundColor(), settings), "textBackgroundButton");
    m_textBackgroundButton->setGeometry(90, 32, 29, 26);
    described(m_textBackgroundButton, QStringLiteral("Text background colour"),
              QStringLiteral("Colour behind the labels' text"));
    textLabel(settings, QStringLiteral("Line width and color"), 8, 71);
    m_lineColorButton = named(new ColorButton(QColor(255, 0, 0), settings), "lineColorButton");
    m_lineColorButton->setGeometry(90, 86, 29, 26);
    described(m_lineColorButton, QStringLiteral("Line colour"),
              QStringLiteral("Colour of lines, shapes, arrows and markers"));
    m_lineWidthBox = numberBox(settings, "lineWidthBox", {8, 88, 39, 23}, 1, 100, 1);
    described(m_lineWidthBox, QStringLiteral("Line width"),
              QStringLiteral("Width of lines and shapes in pixels"));
}
