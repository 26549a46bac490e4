// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls at their places. Places are logical pixels at 96 dpi.
#include "app/ui/colorbutton.h"
#include "app/ui/hardwaregroup.h"
#include "app/ui/mainmenu.h"
#include "app/ui/mainwindow.h"
#include "app/ui/portbox.h"
#include "app/ui/screenview.h"
#include "decode/models.h"
#include "image/editor.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

namespace {

// Creates the main window's widgets, gives them object names and texts, and places them.
// buildLayout makes the top row's controls, the picture's view and the hardware list, has
// buildToolGroups make the two tool panels, and then has arrangeControls put everything into
// layouts. That order matters, because arrangeControls finds the two panels by their object names.
// Inside the panels places are fixed pixels; outside them layouts share out the room. The small
// helpers return the widget they are given, so making, naming and describing can be one
// expression.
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
    // Two arguments select the shorter overload above, so this does not call itself.
    return described(widget, text);
}

// The style's width for a button, where there is room; as narrow as its icon and caption allow
// where the window is narrow, so the row fits a small screen.
void fitButtonWidth(QPushButton* b) {
    const QStyle* style = b->style();
    // Margin and frame count twice, once for each side.
    const int padding = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                             style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b));
    // The 4 is the gap between icon and caption. A button without an icon needs neither, so the
    // icon has to be set before this function is called.
    const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    // The "&" marks the Alt key and is not drawn, so "&Help" is measured as "Help". text() returns
    // a copy, and the button's own caption stays whole.
    const QString caption = b->text().remove(QLatin1Char('&'));
    // With a caption of 50 pixels, an icon of 16 + 4 and a padding of 10, the button may shrink to
    // 80 where the style asks for 90. Where the style asks for only 75, that is the minimum.
    b->setMinimumWidth(
        std::min(b->sizeHint().width(), b->fontMetrics().horizontalAdvance(caption) + icon + padding));
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QPushButton* pictureButton(QWidget* parent, const char* name, const QString& caption, const char* icon) {
    auto* b = named(new QPushButton(caption, parent), name);
    b->setIcon(QIcon(QStringLiteral(":/resources/icons/%1.png").arg(QLatin1String(icon))));
    b->setMinimumHeight(32);
    // Last, because the width is worked out from the icon and caption set above.
    fitButtonWidth(b);
    return b;
}

QLabel* textLabel(QWidget* parent, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    // These labels are in no layout, so nothing else would size them to their text.
    l->adjustSize();
    return l;
}

QSpinBox* numberBox(QWidget* parent, const char* name, const QRect& place, int low, int high, int value) {
    auto* box = named(new QSpinBox(parent), name);
    box->setGeometry(place);
    // The range goes first, because setValue clamps to the range in force and a new spin box has 0
    // to 99.
    box->setRange(low, high);
    box->setValue(value);
    // Takes away only the small arrows, for which there is no room; typing and the arrow keys
    // still change the number.
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

} // namespace

void MainWindow::buildLayout() {
    setWindowTitle(QStringLiteral("Panel Snap SE v.0.96"));
    setWindowIcon(QIcon(QStringLiteral(":/resources/icons/panelsnap.png")));
    auto* client = new QWidget(this);
    // Must precede buildToolGroups and arrangeControls, which get this widget back through
    // centralWidget().
    setCentralWidget(client);
    statusBar()->setFixedHeight(23);

    m_configureButton = pictureButton(client, "configureButton", QStringLiteral("Configure"), "configure");
    m_portBox = named(new PortBox(client), "portBox");
    // The port box's own editor, named so that it can be found; it is not a second widget.
    m_deviceEdit = named(m_portBox->lineEdit(), "deviceEdit");
    m_portBox->setMinimumContentsLength(10); // room for "/dev/ttyACM0" in the box's 12-pixel font
    m_portBox->setAccessibleName(QStringLiteral("Serial device"));
    m_portBox->setStyleSheet(QStringLiteral("QComboBox { background-color: #eefede; font-size: 12px; }"));
    m_portBox->setToolTip(QStringLiteral("Name of the  serial port\nex :  \nWindows :  COM1\nLinux : "
                                         "/dev/ttyS0\nThe list offers the serial ports, instruments first"));
    m_openButton = pictureButton(client, "openButton", QStringLiteral("Open COM port"), "port");
    m_captureButton = pictureButton(client, "captureButton", QStringLiteral("Get screenshot"), "capture");
    described(m_configureButton,
              QStringLiteral("Choose the serial port from a list and set its line settings"));
    described(m_openButton, QStringLiteral("Open the serial port named in the box, or close it"));
    described(m_captureButton, QStringLiteral("Get screenshot (F5)"));
    m_liveButton = pictureButton(client, "liveButton", QStringLiteral("Live"), "live");
    m_liveButton->setCheckable(true);
    described(m_liveButton,
              QStringLiteral("Live screen: follow the instrument and touch it with the mouse (F6)"));
    m_resizeBox = named(new QCheckBox(QStringLiteral("Resize"), client), "resizeBox");
    m_resizeBox->setChecked(true);
    // Hidden until a model with a small screen is chosen: loadSettings and selectModel set its
    // visibility.
    m_resizeBox->hide();
    m_progressBar = named(new QProgressBar(client), "progressBar");
    m_lightBackgroundBox =
        named(new QCheckBox(QStringLiteral("Light background"), client), "lightBackgroundBox");
    described(m_lightBackgroundBox, QStringLiteral("Invert the colours for printing (Ctrl+I)"));
    // In the status bar, where the capture's messages are.
    m_progressBar->setFixedSize(166, 12);
    statusBar()->addPermanentWidget(m_progressBar);
    // The range matches the percentage that showProgress passes on.
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    m_copyButton = pictureButton(client, "copyButton", QStringLiteral("Copy"), "copy");
    described(m_copyButton, QStringLiteral("Copy the picture to the clipboard (Ctrl+C)"));
    m_saveButton = pictureButton(client, "saveButton", QStringLiteral("Save As"), "save");
    described(m_saveButton,
              QStringLiteral("Save the picture as a file (Ctrl+Shift+S; Ctrl+S saves at once)"));
    m_helpButton = pictureButton(client, "helpButton", QStringLiteral("&Help"), "help");
    described(m_helpButton, QStringLiteral("How to use PanelSnap: the keys, Live and touch, marking up, the "
                                           "command line (Alt+H)"));
    m_aboutButton = pictureButton(client, "aboutButton", QStringLiteral("About..."), "about");
    described(m_aboutButton, QStringLiteral("PanelSnap's version and licence"));

    m_viewScroller = named(new QScrollArea(client), "viewScroller");
    m_viewScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_viewScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_viewScroller->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_viewScroller->setLineWidth(2);
    // The view keeps its own size instead of being stretched to the scroll area; the centring
    // below relies on that.
    m_viewScroller->setWidgetResizable(false);
    // The view takes all the room the window has; a smaller picture sits in its middle.
    m_viewScroller->setAlignment(Qt::AlignCenter);
    m_viewScroller->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Made without a parent, because setWidget hands it to the scroll area, which then owns it.
    m_view = named(new ScreenView, "screenView");
    m_viewScroller->setWidget(m_view);

    // Both lists get one entry per model in modelTable's order, so that they stay in step. The
    // hardware group reports a choice as an index, and selectModel uses it as the model number.
    QStringList captions, notes;
    for (const ModelInfo& m : modelTable()) {
        captions << QString::fromLatin1(m.caption);
        notes << modelNote(m);
    }
    m_hardware =
        named(new HardwareGroup(QStringLiteral("Hardware"), captions, notes, client), "hardwareGroup");
    m_hardware->setFixedSize(174, 96); // the list, and two lines of its note

    buildToolGroups();
    // Needs both tool panels to exist already, as it looks them up by name.
    arrangeControls();

    // Made once and kept; openRawCapture uses it again and only resets its folder.
    m_openRawDialog = named(new QFileDialog(this), "openRawDialog");
    m_openRawDialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Allows one existing file, so openRawCapture needs only the first of the selected files.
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
    // The list inside the hardware group is what takes the keyboard, so it stands in the order
    // instead of the group.
    order << m_hardware->list() << m_labelEdit;
    for (QAbstractButton* b : m_toolButtons->buttons())
        order << b;
    order << m_textColorButton << m_fontSizeBox << m_textBackgroundButton << m_lineWidthBox
          << m_lineColorButton;
    // Each call puts the second widget right after the first, so the pairs must be linked from the
    // start of the list onwards: 1-2, then 2-3. With 27 controls that makes 26 calls.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void MainWindow::buildToolGroups() {
    QWidget* client = centralWidget();
    auto* drawing = named(new QGroupBox(QStringLiteral("Drawing tools"), client), "drawingGroup");
    drawing->setFixedSize(174, 140);
    // Inner places count from below the group's caption.
    auto* tools = new QWidget(drawing);
    // Leaves 2 pixels free at the left, right and bottom of the group: 2 + 170 = 172 of 174, and
    // 17 + 121 = 138 of 140.
    tools->setGeometry(2, 17, 170, 121);
    textLabel(tools, QStringLiteral("Text:"), 3, 1);
    m_labelEdit = named(new QLineEdit(tools), "labelEdit");
    m_labelEdit->setGeometry(4, 16, 162, 23);
    described(m_labelEdit, QStringLiteral("Label text"),
              QStringLiteral("Type a label, then right-click the picture where it goes"));

    m_toolButtons = new QButtonGroup(this);
    // One tool is chosen at a time, and clicking the chosen one does not switch it off.
    m_toolButtons->setExclusive(true);
    // A row's position becomes the button's id and so the editor's tool number. The rows must keep
    // the order of the editor's tools; the assertion below checks only how many there are.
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
        // The one letter gives both the hint, as in "Ellipse (E)", and the action's key, so the
        // two agree.
        const QChar key = QLatin1Char(toolButtons[i].key);
        const QString hint = QLatin1String(toolButtons[i].hint);
        described(b, hint, QStringLiteral("%1 (%2)").arg(hint, key));
        // Four buttons to a row. Number 5, the marker, has 5 % 4 = 1 and 5 / 4 = 1, which puts it
        // at x 44 and y 47 + 34 = 81. The second row ends at 81 + 31 = 112, inside the 121 pixels
        // of the holder.
        b->setGeometry(columns[i % 4], 47 + 34 * (i / 4), 37, 31);
        m_toolButtons->addButton(b, i);
        // A letter typed into a text or number box stays there: those boxes take the key first.
        m_toolActions << buttonAction(b, hint, {QKeySequence(key)});
    }
    // The exclusive group starts with a tool chosen. idClicked comes only from clicks, so this
    // does not call the editor's setTool.
    m_toolButtons->button(0)->setChecked(true);

    auto* settingsGroup = named(new QGroupBox(QStringLiteral("Settings"), client), "settingsGroup");
    settingsGroup->setFixedSize(174, 136);
    auto* settings = new QWidget(settingsGroup);
    // Same 2-pixel border as in the drawing group: 17 + 117 = 134 of 136.
    settings->setGeometry(2, 17, 170, 117);
    textLabel(settings, QStringLiteral("Font"), 6, 0);
    textLabel(settings, QStringLiteral("Text"), 58, 7);
    // The colours and numbers given here are the starting style; connectTools passes them to the
    // editor.
    m_textColorButton = named(new ColorButton(QColor(255, 255, 0), settings), "textColorButton");
    described(m_textColorButton, QStringLiteral("Text colour"), QStringLiteral("Colour of the labels' text"));
    m_textColorButton->setGeometry(90, 0, 29, 26);
    textLabel(settings, QStringLiteral("Size"), 6, 19);
    m_fontSizeBox = numberBox(settings, "fontSizeBox", {7, 35, 39, 23}, 6, 68, 12);
    described(m_fontSizeBox, QStringLiteral("Font size"), QStringLiteral("Size of the labels' text"));
    textLabel(settings, QStringLiteral("Back"), 58, 38);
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

void MainWindow::arrangeControls() {
    QWidget* client = centralWidget();
    auto* top = new QHBoxLayout;
    top->setSpacing(3);
    top->addWidget(m_configureButton);
    top->addWidget(m_portBox, 1);
    // The box takes spare width only up to twice its least width, so 110 pixels could grow to 220.
    // The hint depends on the contents length and font set in buildLayout, so those must come
    // first.
    m_portBox->setMaximumWidth(m_portBox->minimumSizeHint().width() * 2);
    for (QWidget* w : {m_openButton, m_captureButton, m_liveButton})
        top->addWidget(w);
    // The two ticks share one column. While the resize box is hidden the layout gives it no room.
    auto* ticks = new QVBoxLayout;
    ticks->setSpacing(0);
    ticks->addWidget(m_resizeBox);
    ticks->addWidget(m_lightBackgroundBox);
    top->addLayout(ticks);
    // Takes what is left once the port box has reached its limit, which keeps the remaining
    // buttons at the right edge.
    top->addStretch(0);
    for (QWidget* w : {m_copyButton, m_saveButton, m_helpButton, m_aboutButton})
        top->addWidget(w);

    // The panels keep their size; on a short screen they scroll rather than push the window
    // off it.
    auto* panels = named(new QWidget, "panelColumn");
    auto* column = new QVBoxLayout(panels);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    m_recordRow = named(new QWidget(panels), "recordRow");
    // The size must be fixed here: the constructor passes this row's rect() to buildControls
    // straight after buildLayout, before the layouts have placed anything.
    m_recordRow->setFixedSize(174, 22);
    // The two groups were local to buildToolGroups, so they are fetched by object name. findChild
    // returns null for an unknown name, so a name changed there must be changed here too.
    for (QWidget* w :
         {static_cast<QWidget*>(m_hardware), client->findChild<QWidget*>(QStringLiteral("drawingGroup")),
          client->findChild<QWidget*>(QStringLiteral("settingsGroup")), m_recordRow})
        column->addWidget(w);
    // Takes spare height below the panels, so they stay together at the top.
    column->addStretch(1);
    auto* panelScroller = named(new QScrollArea(client), "panelScroller");
    panelScroller->setWidget(panels);
    // Lets the column fill the scroll area's height, which gives the stretch above its room.
    panelScroller->setWidgetResizable(true);
    panelScroller->setFrameShape(QFrame::NoFrame);
    panelScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panelScroller->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The panels alone need 96 + 140 + 136 + 22 = 394 pixels; this low minimum lets the window be
    // shorter than that.
    panelScroller->setMinimumHeight(120);
    // A maximum above 0 means the panels are taller than the area and the bar is showing, so its
    // width is added. With a 14-pixel bar the 174 becomes 188; without the addition the bar would
    // take its room from the panels.
    const auto fitWidth = [panelScroller, panels](int, int max) {
        const int bar = max > 0 ? panelScroller->verticalScrollBar()->sizeHint().width() : 0;
        panelScroller->setFixedWidth(panels->minimumSizeHint().width() + bar);
    };
    connect(panelScroller->verticalScrollBar(), &QScrollBar::rangeChanged, panelScroller, fitWidth);
    // Sets the width at once, since rangeChanged may not come while the panels fit.
    fitWidth(0, 0);

    auto* body = new QHBoxLayout;
    body->setSpacing(2);
    // The view alone has a stretch, so it gets the width the panels do not use.
    body->addWidget(m_viewScroller, 1);
    body->addWidget(panelScroller);
    auto* whole = new QVBoxLayout(client);
    whole->setContentsMargins(2, 4, 2, 2);
    whole->setSpacing(4);
    whole->addLayout(top);
    // Extra height goes to the picture and panels; the top row keeps its own.
    whole->addLayout(body, 1);
}
