// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPoint>
#include <QTemporaryDir>

class Editor;
class Picture;
class QAbstractButton;
class QCheckBox;
class QFileDialog;
class QMainWindow;
class QMimeData;
class QScrollArea;

// What a user does with the picture as a whole: undo and redo, the clipboard, opening, quick
// save and "Save As", inverting the colours, dragging the picture out and dropping files in.
// The window creates it, hands it the buttons, and stores the folder it reports.
class PictureActions : public QObject {
    Q_OBJECT
public:
    // The view inside `viewScroller` is where a drag starts; the window takes dropped files.
    // Every change to the picture goes through the editor.
    PictureActions(QMainWindow* window, Editor* editor, QScrollArea* viewScroller);

    void bind(QAbstractButton* saveButton, QAbstractButton* copyButton, QCheckBox* lightBackgroundBox);

    // The folder "Save As" used last, where quick saves go; empty: the Pictures folder.
    QString folder() const { return m_folder; }
    void setFolder(const QString& folder) { m_folder = folder; }

    void undo();
    void redo();
    void copy();
    void paste();
    void openPicture();
    void openFile(const QString& fileName);
    // A picture from elsewhere (the instrument's card) as the one to mark up: one undoable step.
    // One too large to take throws PanelError.
    void openImage(const QImage& image, const QString& from);
    // Saves without asking; returns the path written.
    QString quickSave();
    // False when the user cancelled.
    bool saveAs();
    void invertColors();
    // What a drag out of the view carries: the picture as image data and as a PNG file.
    QMimeData* dragData();
    // Before the window closes: marks not yet saved, copied or dragged out are saved or given
    // up as the user answers. False: the window stays.
    bool mayClose();

signals:
    // "Save As" went to another folder: the window keeps it in the settings file.
    void folderChanged(const QString& folder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildDialogs();
    // A picture from outside becomes the one to mark up, with a fresh history.
    void takePicture(const QImage& image);
    void syncLightBackgroundBox();
    // The frame around the view follows the view's size, within the room the layout has for it.
    void fitScroller();
    // The clipboard's picture, null when it holds none; one too large to take throws.
    QImage clipboardPicture() const;
    bool viewMouseEvent(QEvent* event);
    bool dropEvent(QEvent* event);
    void startDrag();
    void showStatus(const QString& text);

    QMainWindow* m_window;
    Editor* m_editor;
    Picture* m_picture;
    QScrollArea* m_scroller;
    QWidget* m_view = nullptr; // the scroller's view, whose mouse events start a drag
    QCheckBox* m_lightBackgroundBox = nullptr;
    QFileDialog* m_saveDialog = nullptr;
    QFileDialog* m_openDialog = nullptr;
    QString m_folder;
    QTemporaryDir m_dragFiles;
    QPoint m_dragStart;
    Qt::MouseButton m_dragButton = Qt::NoButton;
    bool m_dragArmed = false;
};
