// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/helpwindow.h"

#include "app/ui/toolwindow.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Room left for the title bar and the window frame.
constexpr int frameAllowance = 48;
// Upper bound for both sides of the window. It also stands in for the free area when no screen is
// known: the constructor then passes it to sizeFor(), which takes the frame off and gives 712 x
// 632.
const QSize preferredSize(760, 680);

// A template for QString::arg(): %1 is the settings file and %2 the table of keys. The numbers
// decide what goes where, so it does not matter that %2 comes first in the text. A new percent
// sign followed by a digit would be taken for another marker. The text is HTML inside a raw
// string, so a literal "greater than" or ampersand has to be written as an entity, as the shell
// example does, and a closing parenthesis directly before a double quote would end the string.
const char* const helpHtml = R"(
<h2>Getting the screen</h2>
<ol>
<li>Plug the instrument in. PanelSnap proposes the first serial port whose USB descriptor names an
instrument; pick another from the green box's list (the serial ports there are, instruments first with
their names; it follows devices plugged in and out), type any device into it (on Linux usually
<i>/dev/ttyACM0</i>, on Windows <i>COM3</i>), or press <b>Configure</b> to set the line settings too.</li>
<li><b>Open COM port</b>. PanelSnap asks the instrument what it is and selects its model under
<b>Hardware</b>; the status bar says what it found. To send nothing but the screen request, untick
"Identify the instrument when the port opens" in <b>Configure</b>.</li>
<li><b>Get screenshot</b> (F5). The picture appears when the whole screen has arrived; the status bar
says how it came, or what went wrong and what to check. Meanwhile the button reads <b>Cancel</b>: it, or
Esc, gives the capture up. The picture stays as it was; what the instrument is still sending is read and
dropped before the next capture goes out.</li>
</ol>
<p>For the small screens, <b>Resize</b> stretches the picture to 800 x 480. The models: NanoVNA-F v3.1
(also the NanoVNA-F V3) and v2.2, NanoVNA-H 4 and the 2.8-inch NanoVNA (NanoVNA-D or NanoVNA-X
firmware), tinySA and tinySA Ultra, NanoVNA V2 / LiteVNA, SV4401A and SV6301A (1024 x 600: the view
scrolls), JNCRadio VNA 3G, and tinyPFA (known by its USB name only). Where the firmware can, the screen
comes compressed.</p>

<h2>Live and touch</h2>
<p><b>Live</b> (F6) mirrors the instrument's display as it changes. Where the firmware pushes its screen
(NanoVNA-D / -H 1.2.00 and later, NanoVNA-X on the NanoVNA-H 4, tinySA), the view is the instrument's touch screen: a click taps it,
a drag slides over it, and the right button gives a long press. Other firmware is captured again and
again, without touch. F6 again, <b>Get screenshot</b>, another model or closing the port ends Live;
the last picture stays to mark up, copy and save.</p>

<h2>Recording and sharing</h2>
<p>While Live runs, <b>Record</b> (F7) records the screen into an animated GIF or WebP
(<i>[Picture] Animation=</i>) in the quick-save folder, and Ctrl+F7 saves the last 30 seconds, which are
always kept. The box beside them captures and quick-saves the screen every so many seconds while
the port is open. <b>Share</b>, at the left of the status bar, serves the live screen to browsers: the
link, with its key, goes to the clipboard; whoever has it sees the screen and may touch it.</p>

<h2>The instrument's own screenshots</h2>
<p>NanoVNA-D / -H and the tinySA Ultra save screenshots (and .s1p, .s2p or .csv traces) on their SD
card. <b>Instrument files...</b>, in the status bar, lists them with their size and the date their name
tells and shows the selected screenshot once it has arrived. <b>Open as picture</b> takes it to mark up
(Ctrl+Z goes back), <b>Save...</b> and <b>Save all...</b> write the files into a folder under their own
names, <b>Delete...</b> removes them from the card after asking. <b>Cancel</b> stops a transfer (a
screenshot takes about 27 s at 115,200 baud); the instrument still sends the rest, which is dropped, so
the next capture works. Live ends while the card is read.</p>

<h2>Several instruments</h2>
<p><b>New window</b> (Ctrl+N) opens another window with its own port, model and picture, so a tinySA
and a NanoVNA, or two of the same kind, are captured and mirrored side by side. Two instruments of one
kind are told apart by their port (a tinySA's USB serial number is the same on every unit). A port
is open in one window at a time. Each window remembers its own port and model; closing one closes only
it and asks about unsaved marks as usual, and the next new window takes its place and its settings.</p>

<h2>Marking up</h2>
<p>Pick a tool under <b>Drawing tools</b> and drag on the picture: straight line (L), freehand line (F),
ellipse (E), arrow (A), rectangle (R), highlighter (H), or click for a numbered marker (N); crop (C)
cuts the picture to the box you drag. <b>Line width and color</b> set the pen. For a label, type it
into <b>Text:</b> and right-click where it goes; <b>Text</b>, <b>Back</b> and <b>Size</b> set its
look.</p>
<p>Marks stay editable until you save: click one to select it, drag it to move it, drag a handle to
reshape it, press Delete to remove it; the colour, width and size controls restyle it. Double-click a
label to edit it (Shift+Enter for a new line). Shift and drag draws over a mark instead of taking it.</p>

<h2>Keys</h2>
<p>Every key is also in the window's menus, beside what it does.</p>
%2
<p>On the picture: <b>Delete</b> removes the selected mark, <b>Esc</b> deselects it (while no capture
is under way, when Esc cancels that), <b>Ctrl+wheel</b> zooms. With the mouse: the <b>right button</b>
places the text typed into <b>Text:</b>; the <b>middle button</b> or <b>Ctrl+drag</b> drags the
picture out as a PNG; dropping a picture file onto the window opens it.</p>

<h2>From the command line</h2>
<p>The same program works without its window:</p>
<pre>panelsnap capture                          the first instrument found
panelsnap capture -p /dev/ttyACM0 -m H4 -o sweep.png
panelsnap capture -o - &gt; shot.png         the picture on standard output
panelsnap ports --probe                    the serial ports and what is on them
panelsnap files list                       the files on the instrument's SD card
panelsnap files get VNA_250102_101112.bmp -o shots
panelsnap files rm VNA_250102_101112.bmp --yes
panelsnap serve -p /dev/ttyACM0 -p /dev/ttyACM1   both screens to any browser</pre>
<p><i>-m</i> takes the names of the <b>Hardware</b> list, the settings names and short names such as
H4, X-H4, F-V3 or LiteVNA, in any letter case, or <i>auto</i>. The exit status is 0 when the picture was written,
1 when no screen (or no card or file) came, 2 for wrong usage, 3 when the file could not be written.
<i>panelsnap --help</i> and <i>man panelsnap</i> say more.</p>

<h2>Settings</h2>
<p>The port, the model, the Resize tick, the folder for quick saves and the window's size and place
are kept in <i>%1</i>. It is written only when one of them changes, one setting at a time, so windows
and other copies of PanelSnap never undo each other's. The first window keeps its port, model, size
and place under [COM], [VNA type] and [Window]; window 2, 3 ... under [Window 2], [Window 3] ...</p>

<h2>When the port will not open</h2>
<p>On Linux the user needs access to the device: PanelSnap's udev rule (70-panelsnap.rules, part of the
package) gives it when the instrument is plugged in; without it, join the group the device belongs to
(usually <i>dialout</i>) and log in again.</p>
)";

} // namespace

// The order matters: setKeyTable() writes into m_text and reads m_settingsPath, so both have to be
// set before it is called. The size comes last and needs only the screen.
HelpWindow::HelpWindow(const QString& settingsPath, QWidget* parent) : QDialog(parent, kToolWindowFlags) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Help"));
    m_text = new QTextBrowser(this);
    m_text->setObjectName(QStringLiteral("helpText"));
    // A click on a link must not navigate: the browser would load the target in place of the help
    // text.
    m_text->setOpenLinks(false);
    m_settingsPath = settingsPath;
    // Fills the text at once with an empty table, so %2 never shows as such. The real table
    // replaces it when setKeyTable() is called again.
    setKeyTable(QString());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_text);
    // The parent's screen is preferred, since with several monitors the primary one may be another
    // and have a different free area. primaryScreen() can be null, which the next line allows for.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // A fixed size keeps the user from resizing the window; text that does not fit is reached by
    // scrolling in the browser.
    setFixedSize(sizeFor(screen ? screen->availableGeometry().size() : preferredSize));
}

// Rebuilds the whole document from the template, so it may be called again with another table and
// nothing of the former one is left.
void HelpWindow::setKeyTable(const QString& tableHtml) {
    // Both values go in with a single arg() call, which replaces the markers in one pass: a "%2"
    // inside the path stays as it is, where two chained calls would put the table there. The path
    // is plain text and gets escaped, so an ampersand in a folder name shows correctly. The table
    // is inserted as markup, so its maker has to escape the texts in it.
    m_text->setHtml(
        QString::fromUtf8(helpHtml).arg(QDir::toNativeSeparators(m_settingsPath).toHtmlEscaped(), tableHtml));
}

// Each side is worked out by itself, so a low, wide screen shortens the window without narrowing
// it: 1024 x 560 free gives 760 x 512.
QSize HelpWindow::sizeFor(const QSize& available) {
    // The height starts to shrink below 728 free pixels (680 + 48) and the width below 808 (760 +
    // 48).
    return QSize(std::min(preferredSize.width(), available.width() - frameAllowance),
                 std::min(preferredSize.height(), available.height() - frameAllowance));
}

// The size is set before the centring, which depends on it. A show event also comes when the
// window system restores a minimised window, so the same steps run then.
void HelpWindow::showEvent(QShowEvent* event) {
    // The screen may have changed since the window was made.
    if (const QScreen* s = screen())
        setFixedSize(sizeFor(s->availableGeometry().size()));
    // Re-centre on every showing: the user may have moved the main window or this one since.
    centreOverOwner(this);
    // The base class runs last, when size and place are settled: QDialog's own handler positions a
    // dialog that has not been moved yet.
    QDialog::showEvent(event);
}
