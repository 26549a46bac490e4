// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/pictureactions.h"

#include "app/picturefiles.h"
#include "app/pngexport.h"
#include "app/ui/errorguard.h"
#include "app/ui/screenview.h"
#include "app/ui/viewroom.h"
#include "decode/types.h"
#include "image/editor.h"
#include "image/picture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QUrl>

namespace {

// Carries pictures between the editor and files, the clipboard, and drag and drop. What comes in
// passes through takePicture, which gives the editor an opaque image; what goes out is read from
// the editor's picture, and a copy, a save or an accepted drag then marks the history as exported.
// mayClose consults those marks before the window closes. Event filters on the window, the view
// and its scroller bring in drops, drag gestures and resizes.
bool isPictureFile(const QUrl& url) {
    static const QStringList suffixes = {QStringLiteral("png"), QStringLiteral("bmp"), QStringLiteral("jpg"),
                                         QStringLiteral("jpeg")};
    return url.isLocalFile() && suffixes.contains(QFileInfo(url.toLocalFile()).suffix().toLower());
}
} // namespace

// The scroller must already hold its view, because the widget is fetched once here and kept. The
// first setRoom comes before zoomChanged is connected, so the closing fitScroller call does the
// first fitting by hand.
PictureActions::PictureActions(QMainWindow* window, Editor* editor, QScrollArea* viewScroller)
    : QObject(window), m_window(window), m_editor(editor), m_picture(editor->picture()),
      m_scroller(viewScroller) {
    buildDialogs();
    m_window->setAcceptDrops(true);
    m_window->installEventFilter(this);
    m_view = m_scroller->widget();
    m_view->installEventFilter(this);
    // A pasted picture may be larger than the room for it.
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (auto* view = qobject_cast<ScreenView*>(m_view)) {
        view->setRoom(viewRoomOf(m_scroller));
        // The view tells every change of its size so, a new picture's included.
        connect(view, &ScreenView::zoomChanged, this, [this] { fitScroller(); });
    }
    // The room to fit into follows the window's size.
    m_scroller->installEventFilter(this);
    fitScroller();
}

void PictureActions::fitScroller() {
    fitViewTo(m_scroller, m_view->size());
}

// Both dialogs are built once and reused, so choices made in one use can still be there at the
// next; saveAs resets what must not carry over. They are Qt's own dialogs, not the platform's.
void PictureActions::buildDialogs() {
    m_saveDialog = new QFileDialog(m_window, QStringLiteral("Save file as"));
    m_saveDialog->setObjectName(QStringLiteral("saveDialog"));
    m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
    m_saveDialog->setNameFilters({QStringLiteral("PNG files (*.png)"),
                                  QStringLiteral("JPEG files (*.jpg *.jpeg)"),
                                  QStringLiteral("BMP files (*.bmp)"), QStringLiteral("All files (*)")});
    m_saveDialog->setDefaultSuffix(QStringLiteral("png"));
    m_saveDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    connect(m_saveDialog, &QFileDialog::filterSelected, m_saveDialog, [this](const QString& filter) {
        // A name typed without an extension gets the one of the chosen type.
        const QString suffix = filter.startsWith(QLatin1String("JPEG"))  ? QStringLiteral("jpg")
                               : filter.startsWith(QLatin1String("BMP")) ? QStringLiteral("bmp")
                                                                         : QStringLiteral("png");
        m_saveDialog->setDefaultSuffix(suffix);
    });

    m_openDialog = new QFileDialog(m_window, QStringLiteral("Open picture"));
    m_openDialog->setObjectName(QStringLiteral("openPictureDialog"));
    m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
    m_openDialog->setFileMode(QFileDialog::ExistingFile);
    m_openDialog->setNameFilters(
        {QStringLiteral("Pictures (*.png *.bmp *.jpg *.jpeg)"), QStringLiteral("All files (*)")});
    m_openDialog->setOption(QFileDialog::DontUseNativeDialog, true);
}

void PictureActions::bind(QAbstractButton* saveButton, QAbstractButton* copyButton,
                          QCheckBox* lightBackgroundBox) {
    connectGuarded(saveButton, &QAbstractButton::clicked, m_window, [this] { saveAs(); });
    connectGuarded(copyButton, &QAbstractButton::clicked, m_window, [this] { copy(); });
    // Stored before the connections below, since syncLightBackgroundBox does nothing while this
    // pointer is null.
    m_lightBackgroundBox = lightBackgroundBox;
    connectGuarded(lightBackgroundBox, &QCheckBox::toggled, m_window, [this](bool light) {
        // invertColors takes no target state, so this comparison keeps a box that already agrees
        // with the picture from causing another inversion.
        if (light != m_picture->isInverted())
            invertColors();
    });
    // Undo, redo and a new picture change what the box must show.
    connect(m_picture->history(), &PictureHistory::indexChanged, this, [this] { syncLightBackgroundBox(); });
    connect(m_picture, &Picture::changed, this, [this] { syncLightBackgroundBox(); });
}

void PictureActions::syncLightBackgroundBox() {
    if (!m_lightBackgroundBox)
        return;
    // The box is only catching up with the picture here; an unblocked toggled signal would run the
    // handler set in bind.
    const QSignalBlocker quiet(m_lightBackgroundBox);
    m_lightBackgroundBox->setChecked(m_picture->isInverted());
}

void PictureActions::undo() {
    m_editor->undo();
}

void PictureActions::redo() {
    m_editor->redo();
}

void PictureActions::invertColors() {
    m_editor->invertColors();
}

void PictureActions::copy() {
    QGuiApplication::clipboard()->setImage(m_picture->image());
    // The clipboard counts as an export just as a file does, so mayClose sees these marks as taken
    // care of.
    m_picture->history()->markExported();
    showStatus(QStringLiteral("Picture copied to the clipboard (%1 x %2)")
                   .arg(m_picture->size().width())
                   .arg(m_picture->size().height()));
}

// Returns the image Qt offers for the clipboard, or else decodes the first readable image file
// found there. A null image means there was nothing usable, while an oversized picture leaves
// through the exception of checkPictureSize.
QImage PictureActions::clipboardPicture() const {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return {};
    // Another program may offer only a file's bytes (image/png and the like). Decoding a huge
    // one may fail outright (a 16-bit picture needs twice the memory), which would read as an
    // empty clipboard: the size in its header tells the real reason before any decoding.
    QByteArray file;
    // The loop goes through all formats even after bytes are kept. With text/html, image/png and
    // image/bmp on offer, the first is skipped, the PNG bytes are kept, and the BMP still has its
    // size checked.
    for (const QString& format : mime->formats()) {
        if (!format.startsWith(QLatin1String("image/")))
            continue;
        QByteArray bytes = mime->data(format);
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        if (!reader.canRead())
            continue;
        // Some formats give no size without decoding; such a picture is left to the check in
        // paste.
        if (reader.size().isValid())
            checkPictureSize(reader.size());
        if (file.isEmpty())
            file = bytes;
    }
    const QImage image = mime->hasImage() ? qvariant_cast<QImage>(mime->imageData()) : QImage();
    // The kept bytes are decoded only when Qt gave no image of its own.
    return image.isNull() && !file.isEmpty() ? QImage::fromData(file) : image;
}

void PictureActions::paste() {
    const QImage image = clipboardPicture();
    if (image.isNull()) {
        showStatus(QStringLiteral("The clipboard holds no picture"));
        return;
    }
    // Checked again on the decoded image, because it may come from data whose header gave no size
    // or that no image/ format announced.
    checkPictureSize(image.size());
    takePicture(image);
    showStatus(
        QStringLiteral("Picture pasted from the clipboard (%1 x %2)").arg(image.width()).arg(image.height()));
}

void PictureActions::openPicture() {
    m_openDialog->setDirectory(m_folder.isEmpty() ? QDir::currentPath() : m_folder);
    // A cancelled dialog leaves the picture and the status text as they were.
    if (m_openDialog->exec() != QDialog::Accepted || m_openDialog->selectedFiles().isEmpty())
        return;
    openFile(m_openDialog->selectedFiles().constFirst());
}

void PictureActions::openFile(const QString& fileName) {
    takePicture(loadPicture(fileName)); // an unreadable or oversized file ends here
    showStatus(QStringLiteral("Opened %1").arg(QDir::toNativeSeparators(fileName)));
}

void PictureActions::openImage(const QImage& image, const QString& from) {
    // The image comes ready-made from the caller, so its size is checked here; openFile leaves
    // that to loadPicture.
    checkPictureSize(image.size());
    takePicture(image);
    showStatus(QStringLiteral("Opened %1").arg(from));
}

// Flattens transparency before the editor sees the image. A black pixel with alpha 128 of 255 ends
// up as mid grey, about 127, on the white ground.
void PictureActions::takePicture(const QImage& image) {
    QImage opaque = image;
    if (image.hasAlphaChannel()) {
        // Transparent parts of a pasted picture show as white, as on a page.
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        // The painter is a temporary that ends with this statement, so painting is finished before
        // the image is handed on.
        QPainter(&opaque).drawImage(0, 0, image);
    }
    m_editor->takePicture(opaque);
}

// Saves a PNG without asking, under a name made from the current time, and returns its path.
// mkpath also succeeds for a folder that already exists, so the exception means it could not be
// made.
QString PictureActions::quickSave() {
    const QString folder = m_folder.isEmpty() ? defaultPictureFolder() : m_folder;
    if (!QDir().mkpath(folder))
        throw PanelError(
            QStringLiteral("Cannot create the folder \"%1\"").arg(QDir::toNativeSeparators(folder)));
    const QString base = defaultSaveName(QDateTime::currentDateTime());
    const QString path = nextFreePath(folder, base, QStringLiteral("png"));
    savePicture(m_picture->image(), path);
    // Marked only after savePicture has returned; if it throws, the marks still count as unsaved.
    m_picture->history()->markExported();
    showStatus(QStringLiteral("Saved %1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    return path;
}

// Returns true only once the file is written; a cancelled dialog gives false, and mayClose depends
// on that difference.
bool PictureActions::saveAs() {
    m_saveDialog->setDirectory(m_folder.isEmpty() ? QDir::currentPath() : m_folder);
    // The dialog remembers its last use. If JPEG was chosen then, the filter and the suffix both
    // go back to PNG, so that a typed name "scope" becomes scope.png.
    m_saveDialog->selectNameFilter(m_saveDialog->nameFilters().value(0));
    m_saveDialog->setDefaultSuffix(QStringLiteral("png"));
    m_saveDialog->selectFile(defaultSaveName(QDateTime::currentDateTime()));
    if (m_saveDialog->exec() != QDialog::Accepted || m_saveDialog->selectedFiles().isEmpty())
        return false;
    const QString fileName = m_saveDialog->selectedFiles().constFirst();
    savePicture(m_picture->image(), fileName);
    m_picture->history()->markExported();
    showStatus(QStringLiteral("Saved %1").arg(QDir::toNativeSeparators(fileName)));
    const QString folder = QFileInfo(fileName).absolutePath();
    // The signal goes out only for a real change of folder, and the new folder is where the next
    // open, save or quick save starts.
    if (folder != m_folder) {
        m_folder = folder;
        emit folderChanged(folder);
    }
    return true;
}

// Tells whether the window may close: at once when no marks are unexported, otherwise by the
// user's answer. Save is offered only when the marks are on the picture shown.
bool PictureActions::mayClose() {
    using Unexported = PictureHistory::Unexported;
    const Unexported unsaved = m_picture->history()->unexportedMarks();
    if (unsaved == Unexported::None)
        return true;
    const bool here = unsaved == Unexported::OnPicture;
    // Saving now would write the picture shown, not the earlier one that holds the marks.
    QMessageBox ask(QMessageBox::Question, QStringLiteral("PanelSnap"),
                    here ? QStringLiteral("The marks on the picture have not been saved.")
                         : QStringLiteral("Marks on an earlier picture have not been saved."),
                    here ? QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel
                         : QMessageBox::Discard | QMessageBox::Cancel,
                    m_window);
    ask.setObjectName(QStringLiteral("unsavedMarksQuestion"));
    ask.setInformativeText(here ? QStringLiteral("Save the picture before closing?")
                                : QStringLiteral("Undo (Ctrl+Z) brings that picture back to save it. "
                                                 "Close and lose it?"));
    // Pressing Enter therefore saves or cancels; losing the marks takes a deliberate choice.
    ask.setDefaultButton(here ? QMessageBox::Save : QMessageBox::Cancel);
    switch (ask.exec()) {
    case QMessageBox::Discard:
        return true;
    case QMessageBox::Save: {
        // Stays false when the file dialog is cancelled or saveAs throws, since guarded then
        // returns without the assignment.
        bool saved = false;
        guarded(m_window, [&] { saved = saveAs(); }); // a failed save keeps the window open
        return saved;
    }
    // Cancel arrives here, and so does closing the question with Escape.
    default:
        return false;
    }
}

// The caller takes over the returned object; startDrag passes it to QDrag, which owns it from then
// on.
QMimeData* PictureActions::dragData() {
    auto* data = new QMimeData;
    data->setImageData(m_picture->image());
    // File managers and chat windows take a file; editors take the image itself.
    if (m_dragFiles.isValid()) {
        const QString base = defaultSaveName(QDateTime::currentDateTime());
        const QString path = m_dragFiles.filePath(base + QStringLiteral(".png"));
        // The file must exist before the drag begins, because the receiver gets only its URL.
        // Without a valid drag folder the image alone is offered.
        savePicture(m_picture->image(), path);
        data->setUrls({QUrl::fromLocalFile(path)});
    }
    return data;
}

// Returning true keeps the event from the watched object. The resize branch falls through to false
// because the scroller must still handle its own resize.
bool PictureActions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window)
        return dropEvent(event);
    // The scroller may be half destroyed when its children's last events come: only the
    // pointer kept from the start is compared.
    if (watched == m_view)
        return viewMouseEvent(event);
    if (watched == m_scroller && event->type() == QEvent::Resize)
        if (auto* view = qobject_cast<ScreenView*>(m_view))
            view->setRoom(viewRoomOf(m_scroller));
    return false;
}

// A press with the middle button, or the left with Ctrl, arms a drag; moving far enough starts it
// and letting go disarms it. Events that belong to the gesture are swallowed, so the view draws
// nothing from them.
bool PictureActions::viewMouseEvent(QEvent* event) {
    const auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse)
        return false;
    const bool dragButton = mouse->button() == Qt::MiddleButton ||
                            (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier));
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (!dragButton)
            return false;
        m_dragArmed = true;
        m_dragButton = mouse->button();
        m_dragStart = mouse->position().toPoint();
        return true; // no mark starts
    // A move event reports no button of its own, so the armed flag decides here instead of
    // dragButton.
    case QEvent::MouseMove:
        if (!m_dragArmed)
            return false;
        // The distance is the sum of both offsets: with a start distance of 10, a move by 6 and 5
        // gives 11 and starts the drag, while 4 and 5 does not.
        if ((mouse->position().toPoint() - m_dragStart).manhattanLength() >=
            QApplication::startDragDistance()) {
            // Disarmed first, because the drag runs its own event loop and the release that ends
            // it may not reach this filter.
            m_dragArmed = false;
            guarded(m_window, [this] { startDrag(); });
        }
        return true;
    case QEvent::MouseButtonRelease:
        // Letting go of another button during the gesture leaves it armed and goes on to the view.
        if (!m_dragArmed || mouse->button() != m_dragButton)
            return false;
        m_dragArmed = false;
        return true;
    default:
        return false;
    }
}

void PictureActions::startDrag() {
    auto* drag = new QDrag(m_view);
    drag->setMimeData(dragData());
    // The picture is shrunk to fit 160 x 96 with its proportions kept: 800 x 480 fills it exactly,
    // 640 x 480 becomes 128 x 96.
    drag->setPixmap(QPixmap::fromImage(m_picture->image().scaled(160, 96, Qt::KeepAspectRatio)));
    // exec returns when the drag is over. A drag that is cancelled or refused does not report a
    // copy, so the marks stay unexported.
    if (drag->exec(Qt::CopyAction) == Qt::CopyAction)
        m_picture->history()->markExported();
}

bool PictureActions::dropEvent(QEvent* event) {
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::Drop)
        return false;
    // The cast holds for both event types let through above, since QDragEnterEvent derives from
    // QDropEvent by way of QDragMoveEvent.
    auto* drop = static_cast<QDropEvent*>(event);
    // The picture dragged out and let go over its own window stays as it is.
    const QList<QUrl> urls = drop->mimeData()->urls();
    // A source is set only for drags begun in this program. Of several dropped files just the
    // first is looked at.
    if (drop->source() || urls.isEmpty() || !isPictureFile(urls.constFirst()))
        return false;
    // Accepting the enter event is what lets the drop itself arrive later.
    drop->acceptProposedAction();
    // The file is opened only on the drop. The guard keeps an exception from a bad file from
    // passing through Qt's event delivery.
    if (event->type() == QEvent::Drop)
        guarded(m_window, [&] { openFile(urls.constFirst().toLocalFile()); });
    return true;
}

void PictureActions::showStatus(const QString& text) {
    m_window->statusBar()->showMessage(text);
}
