// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/drawstyle.h"

#include <QImage>
#include <QObject>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

class DrawTool;
class Picture;

// The editor owns the picture, its marks, the tools and their style, and the view's input in
// the picture's own pixels. It is in one of two modes: editing, where the mouse draws, selects,
// moves and reshapes marks, or mirroring the instrument's live screen, where the mouse is the
// instrument's touch screen and the tools rest. Everything that changes the picture goes
// through it; the view only shows it and hands it the input.
class Editor : public QObject {
    Q_OBJECT
public:
    // In the order of the tool buttons.
    enum Tool { Line, Freehand, Ellipse, Arrow, Rectangle, Marker, Highlighter, Crop, ToolCount };

    explicit Editor(QObject* parent = nullptr);
    ~Editor() override;

    Picture* picture() const { return m_picture; }

    void setTool(int tool);
    int tool() const { return m_tool; }
    // New marks take this style; a selected mark takes what changed in it.
    void setStyle(const DrawStyle& style);
    const DrawStyle& style() const { return m_style; }
    // What a right click places as a label.
    void setLabelText(const QString& text) { m_labelText = text; }

    // The picture to start with (a blank of the model's size): the history starts afresh.
    void startWith(const QImage& image);
    // The picture the user brings (a file, the clipboard, a drop): Live ends first.
    void takePicture(const QImage& image);
    // A capture; while `live` it begins the live picture, which later frames update in place.
    void takeInstrumentPicture(const QImage& frame, bool stretch, bool live);
    // Live: `area` of the instrument's screen changed (pushed, or a repeated capture's frame).
    void updateFromInstrument(const QImage& screen, const QRect& area);
    // Live has begun; with `touch` the view is the instrument's touch screen.
    void startMirroring(bool touch);
    void stopMirroring();
    bool isMirroring() const { return m_mirroring; }
    bool offersTouch() const { return m_mirroring && m_touch; }

    void undo();
    void redo();
    void invertColors();

    // The input, at the picture's pixels.
    void press(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at);
    void move(QPoint to);
    void release(Qt::MouseButton button, QPoint at);
    // A double click on a label asks for its text to be edited; false: not on a label.
    bool doubleClick(QPoint at);
    // Delete and Escape, before any shortcut: Delete while a mark is selected, Escape while
    // dragging.
    bool takesKey(int key) const;
    // Delete and Escape; Escape deselects too, when no shortcut took it.
    bool key(int key);
    // How near a click must come to a mark or handle: the same few screen pixels at any zoom,
    // in picture pixels, never none.
    static int hitSlackAt(double zoom) { return std::max(1, int(std::lround(4 / zoom))); }
    void setViewZoom(double zoom) { m_slack = hitSlackAt(zoom); }
    int hitSlack() const { return m_slack; }

    int selected() const { return m_selected; }
    void select(int index);
    void deselect();
    void setMarkText(int index, const QString& text);

    // What the view paints over the picture: the mark under way (or the dragged copy of the
    // mark being moved or reshaped, which is then hidden()).
    const DrawTool* preview() const;
    int hidden() const { return m_drag == Drag::Moving || m_drag == Drag::Reshaping ? m_selected : -1; }
    // The selected mark's handles as they are shown, the drag included.
    QList<QPoint> selectionHandles() const;
    QRect selectionBounds() const;

signals:
    // The preview or the selection changed.
    void overlayChanged();
    // A change not from the instrument is about to be made: the window ends Live first, so
    // the instrument's updates do not paint over it.
    void aboutToChangePicture();
    // Touches at the instrument's own pixels; a long press is the right button's.
    void touchPressed(QPoint at, bool longPress);
    void touchMoved(QPoint to);
    void touchReleased(QPoint at, bool longPress);
    void textEditRequested(int index);
    // The picture is about to be replaced: an edit in place ends now, kept on the picture it
    // was begun on.
    void editsDue();
    // A mark was selected: its style is now the one new marks and the controls take.
    void styleTaken(const DrawStyle& style);
    void modeChanged();

private:
    enum class Drag { None, Drawing, Moving, Reshaping };
    void cancelDrag();
    std::optional<QPoint> instrumentPoint(QPoint at) const;
    void pressTouch(Qt::MouseButton button, QPoint at);
    int handleAt(QPoint at) const;
    void finishDrag(QPoint at);

    Picture* m_picture;
    std::vector<std::unique_ptr<DrawTool>> m_tools;
    int m_tool = Line;
    DrawStyle m_style;
    QString m_labelText;
    bool m_mirroring = false;
    bool m_touch = false;
    QSize m_screenSize; // the instrument's own, for touch
    Drag m_drag = Drag::None;
    QPoint m_dragFrom;
    int m_handle = -1;
    std::unique_ptr<DrawTool> m_ghost;
    int m_selected = -1;
    // The selected mark itself: undo and redo may put it at another place in the list.
    const DrawTool* m_selectedMark = nullptr;
    int m_slack = hitSlackAt(1);
};
