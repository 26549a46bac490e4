// The main window's controls at their places. Places are logical pixels at 96 dpi.
#include "app/u_controls.h"
#include "app/u_main.h"
#include "image/u_paintbox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>

namespace {

// Returns the pointer with its own type, so a widget can be created, named and assigned in one
// expression.
template <typename W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The icon is a bare resource name: "save" becomes :/resources/icons/save.png. A null icon gives a
// button with its caption alone.
QPushButton* PictureButton(QWidget* parent, const char* name, const QString& caption, const char* icon,
                           const QRect& place) {
    auto* b = Named(new QPushButton(caption, parent), name);
    if (icon)
        b->setIcon(QIcon(QStringLiteral(":/resources/icons/%1.png").arg(QLatin1String(icon))));
    b->setGeometry(place);
    return b;
}

// No layout manager sizes these labels, so each is fitted to its text here.
QLabel* TextLabel(QWidget* parent, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QFrame* DebugPanel(QWidget* parent, const char* name, const QRect& place) {
    auto* p = Named(new QLabel(QString::fromLatin1(name), parent), name);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setAlignment(Qt::AlignCenter);
    // Needed for ToolLineClick: the colour it puts in the palette's Window role is painted only if
    // the label fills its own background.
    p->setAutoFillBackground(true);
    p->setGeometry(place);
    p->hide();
    return p;
}

} // namespace

// Creates the window's widgets and the two file dialogs and stores them in the members that the
// handlers use. The central widget has to be set before BuildToolGroups and BuildDebugAreas run,
// since both fetch it as the parent for their controls. Qt parents own what is made here, so
// nothing needs deleting by hand.
void TfrmMain::BuildLayout() {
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
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    bitbtnConfig =
        PictureButton(client, "bitbtnConfig", QStringLiteral("Configure"), "configure", {2, 4, 91, 32});
    EditDevice = Named(new QLineEdit(QStringLiteral("COM9"), client), "EditDevice");
    EditDevice->setGeometry(96, 9, 53, 23);
    EditDevice->setStyleSheet(QStringLiteral("QLineEdit { background-color: #eefede; font-size: 12px; }"));
    EditDevice->setToolTip(
        QStringLiteral("Name of the  serial port\nex :  \nWindows :  COM1\nLinux : /dev/ttyS0"));
    bitbtnOpen =
        PictureButton(client, "bitbtnOpen", QStringLiteral("Open COM port"), "port", {152, 4, 128, 32});
    btnNew = PictureButton(client, "btnNew", QStringLiteral("Get screenshot"), "capture", {283, 4, 128, 32});
    cbResize = Named(new QCheckBox(QStringLiteral("Resize"), client), "cbResize");
    cbResize->setGeometry(424, 12, 60, 19);
    // Checked and then hidden, so the user cannot change it and it reads as checked unless code
    // alters it.
    cbResize->setChecked(true);
    cbResize->hide();
    ProgressBar1 = Named(new QProgressBar(client), "ProgressBar1");
    ProgressBar1->setGeometry(486, 15, 166, 12);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    btnSave1 = PictureButton(client, "btnSave1", QStringLiteral("Save As"), "save", {685, 4, 78, 32});
    BitBtn2 = PictureButton(client, "BitBtn2", QStringLiteral("&Help"), "help", {768, 4, 75, 32});
    BitBtnAbout = PictureButton(client, "BitBtnAbout", QStringLiteral("About..."), "about", {846, 4, 86, 32});

    CanvasScroller = Named(new QScrollArea(client), "CanvasScroller");
    // The frame takes 2 pixels on each side, which leaves 802 by 482 inside: enough for the 800 by
    // 480 canvas without the scroll bars, which are switched off.
    CanvasScroller->setGeometry(2, 40, 806, 486);
    CanvasScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CanvasScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CanvasScroller->setFrameStyle(QFrame::Box | QFrame::Plain);
    CanvasScroller->setLineWidth(2);
    // The canvas keeps the size given by SetSize; a resizable scroll area would stretch it to the
    // viewport.
    CanvasScroller->setWidgetResizable(false);
    // Made without a parent because setWidget below hands ownership to the scroll area.
    MyCanvas = Named(new TPaintBox, "MyCanvas");
    MyCanvas->SetSize(800, 480);
    CanvasScroller->setWidget(MyCanvas);

    QStringList captions;
    // PlaceDump takes the chosen item's index as the device model, so the order of the rows in
    // ModelTable decides which model each item stands for.
    for (const ModelInfo& m : ModelTable())
        captions << QString::fromLatin1(m.caption);
    rgHardware = Named(new TRadioGroup(QStringLiteral("Hardware"), captions, client), "rgHardware");
    rgHardware->setGeometry(810, 40, 134, 134);

    BuildToolGroups();
    BuildDebugAreas();

    // Both dialogs are built once and kept; the click handlers set the folder and run them.
    Save = Named(new QFileDialog(this, QStringLiteral("Save file as")), "Save");
    Save->setAcceptMode(QFileDialog::AcceptSave);
    Save->setNameFilters({QStringLiteral("PNG files (*.png)"), QStringLiteral("All files (*)")});
    // Added when the user types a name without a suffix: "screen" is returned as "screen.png".
    Save->setDefaultSuffix(QStringLiteral("png"));
    // The dialog hands back the name of an existing file without asking first.
    Save->setOption(QFileDialog::DontConfirmOverwrite, true);
    Save->setOption(QFileDialog::DontUseNativeDialog, true);
    Open = Named(new QFileDialog(this), "Open");
    Open->setAcceptMode(QFileDialog::AcceptOpen);
    Open->setFileMode(QFileDialog::ExistingFile);
    Open->setNameFilters({QStringLiteral("Screen dump files (*.hex)"), QStringLiteral("All files (*)")});
    Open->setDefaultSuffix(QStringLiteral("hex"));
    Open->setOption(QFileDialog::DontUseNativeDialog, true);
}

// Builds the drawing tools and the settings whose values the mouse handlers read. Must run after
// the central widget is set.
void TfrmMain::BuildToolGroups() {
    QWidget* client = centralWidget();
    GroupBox2 = Named(new QGroupBox(QStringLiteral("Drawing tools"), client), "GroupBox2");
    GroupBox2->setGeometry(810, 177, 134, 106);
    // Inner places count from below the group's caption.
    auto* tools = new QWidget(GroupBox2);
    // Leaves a 2-pixel rim inside the 134 by 106 box: 2 + 130 + 2 = 134 across, and 17 + 87 + 2 =
    // 106 down, with the caption in the top 17.
    tools->setGeometry(2, 17, 130, 87);
    TextLabel(tools, QStringLiteral("Text:"), 3, 1);
    edtText = Named(new QLineEdit(tools), "edtText");
    edtText->setGeometry(4, 16, 122, 23);
    edtText->setToolTip(QStringLiteral("Right click to place"));
    auto* group = new QButtonGroup(this);
    // Checking one tool unchecks the others, and a click on the checked tool does not release it.
    // With ToolLine checked below, one tool is in force from the start, which the mouse handlers
    // rely on when they test the buttons in turn.
    group->setExclusive(true);
    // Each row holds the address of a member pointer, which the loop fills with the button it
    // creates. A null hint means no tooltip.
    const struct {
        QToolButton** button;
        const char* name;
        const char* icon;
        const char* hint;
        int x;
    } toolButtons[] = {{&ToolLine, "ToolLine", "line", "Straight line", 3},
                       {&ToolPencil, "ToolPencil", "pencil", "Curly line", 47},
                       {&ToolOval, "ToolOval", "oval", nullptr, 89}};
    for (const auto& t : toolButtons) {
        auto* b = Named(new QToolButton(tools), t.name);
        b->setCheckable(true);
        b->setIcon(QIcon(QStringLiteral(":/resources/icons/%1.png").arg(QLatin1String(t.icon))));
        b->setIconSize(QSize(22, 22));
        if (t.hint)
            b->setToolTip(QString::fromLatin1(t.hint));
        b->setGeometry(t.x, 47, 37, 31);
        group->addButton(b);
        *t.button = b;
    }
    // Has to follow the loop, which is where ToolLine gets its value.
    ToolLine->setChecked(true);

    GroupBox3 = Named(new QGroupBox(QStringLiteral("Settings"), client), "GroupBox3");
    GroupBox3->setGeometry(810, 288, 134, 136);
    auto* settings = new QWidget(GroupBox3);
    settings->setGeometry(2, 17, 130, 117);
    TextLabel(settings, QStringLiteral("Font"), 6, 0);
    TextLabel(settings, QStringLiteral("Text"), 63, 7);
    FontColor = Named(new TColorButton(clYellow, settings), "FontColor");
    FontColor->setGeometry(90, 0, 29, 26);
    TextLabel(settings, QStringLiteral("Size"), 6, 19);
    seFontSize = Named(new QSpinBox(settings), "seFontSize");
    seFontSize->setGeometry(7, 35, 39, 23);
    // The range goes before the value because setValue clamps to the range in force at that
    // moment.
    seFontSize->setRange(6, 68);
    seFontSize->setValue(12);
    seFontSize->setButtonSymbols(QAbstractSpinBox::NoButtons);
    TextLabel(settings, QStringLiteral("Back"), 63, 38);
    // Brush colour behind stamped text; it starts as the desktop's colour.
    BackGroundColor = Named(new TColorButton(DesktopBackgroundColor(), settings), "BackGroundColor");
    BackGroundColor->setGeometry(90, 32, 29, 26);
    TextLabel(settings, QStringLiteral("Line width and color"), 8, 71);
    LineColor = Named(new TColorButton(clRed, settings), "LineColor");
    LineColor->setGeometry(90, 86, 29, 26);
    SpinEdit1 = Named(new QSpinBox(settings), "SpinEdit1");
    SpinEdit1->setGeometry(8, 88, 39, 23);
    // The lower limit of 1 keeps a width of 0 from reaching SetPenWidth.
    SpinEdit1->setRange(1, 100);
    SpinEdit1->setValue(1);
    SpinEdit1->setButtonSymbols(QAbstractSpinBox::NoButtons);
}

// Builds the debugging buttons, the box of readings, and the images and colour panels used as work
// areas. Like BuildToolGroups it needs the central widget in place.
void TfrmMain::BuildDebugAreas() {
    QWidget* client = centralWidget();
    GroupBox1 = Named(new QGroupBox(QStringLiteral("Debugging"), client), "GroupBox1");
    GroupBox1->setGeometry(810, 429, 134, 107);
    auto* debug = new QWidget(GroupBox1);
    debug->setGeometry(2, 17, 130, 88);
    Label1 = Named(TextLabel(debug, QStringLiteral("Label1"), 1, 2), "Label1");
    // The label was fitted to its first text; the minimum width makes room for longer text set
    // later.
    Label1->setMinimumWidth(128);
    OpenDlg = PictureButton(debug, "OpenDlg", QStringLiteral("Open RAW"), "openraw", {6, 16, 105, 21});
    Button1 = PictureButton(debug, "Button1", QStringLiteral("-H 4"), nullptr, {10, 39, 38, 17});
    Button2 = PictureButton(debug, "Button2", QStringLiteral("Save"), nullptr, {57, 61, 69, 21});
    Button3 = PictureButton(debug, "Button3", QStringLiteral("Button3"), nullptr, {4, 61, 48, 19});
    Button4 = PictureButton(debug, "Button4", QStringLiteral("Load"), nullptr, {57, 39, 69, 20});

    gbDebug = Named(new QGroupBox(QStringLiteral("Debugging box"), client), "gbDebug");
    gbDebug->setGeometry(8, 536, 624, 280);
    // Each row gives a caption, the member that receives the value label, and that label's object
    // name, which is also its first text. Two rows share the caption NumberOfPixels but fill
    // different labels.
    const struct {
        const char* caption;
        QLabel** value;
        const char* name;
    } pairs[] = {{"SizeX:", &Label13, "Label13"},        {"SizeY:", &Label12, "Label12"},
                 {"RawArraySize", &Label15, "Label15"},  {"NumberOfPixels", &Label14, "Label14"},
                 {"MyCanvasX", &Label19, "Label19"},     {"MyCanvasY", &Label21, "Label21"},
                 {"NumberOfPixels", &Label23, "Label23"}};
    int row = 0;
    for (const auto& p : pairs) {
        // Rows are 20 pixels apart: row 3 sits at y = 22 + 60 = 82, with the caption at x = 10 and
        // the value at x = 110.
        TextLabel(gbDebug, QString::fromLatin1(p.caption), 10, 22 + 20 * row);
        *p.value = Named(TextLabel(gbDebug, QString::fromLatin1(p.name), 110, 22 + 20 * row), p.name);
        (*p.value)->setMinimumWidth(80);
        ++row;
    }
    // These labels get no member pointer; they can be reached by object name or as children of
    // gbDebug.
    const char* idle[] = {"Label16", "Label17", "Label24", "Label25",
                          "Label26", "Label27", "Label28", "Label29"};
    // Fills two columns row by row: i = 5 gives x = 210 + 90 = 300 and y = 22 + 20 * 2 = 62.
    for (int i = 0; i < 8; ++i)
        Named(TextLabel(gbDebug, QString::fromLatin1(idle[i]), 210 + 90 * (i % 2), 22 + 20 * (i / 2)),
              idle[i]);
    Memo1 = Named(new QPlainTextEdit(QStringLiteral("Memo1"), gbDebug), "Memo1");
    Memo1->setGeometry(400, 22, 214, 248);

    // Image1 and imgsrc are the stages of Button1Click: imgsrc takes the copy of the view and
    // Image1 the version scaled to 800 by 480. They start at x = 947, just right of the control
    // groups, which end at 810 + 134 = 944.
    Image1 = Named(new TImage(client), "Image1");
    Image1->setGeometry(947, 9, 800, 480);
    imgsrc = Named(new TImage(client), "imgsrc");
    imgsrc->setGeometry(947, 496, 480, 320);
    // ToolLineClick colours these four; they are created hidden.
    Panel1 = DebugPanel(client, "Panel1", {648, 560, 34, 22});
    Panel2 = DebugPanel(client, "Panel2", {647, 592, 35, 23});
    Panel3 = DebugPanel(client, "Panel3", {646, 624, 36, 22});
    Panel4 = DebugPanel(client, "Panel4", {648, 656, 36, 22});
}
