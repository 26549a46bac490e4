// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/editor.h"

#include "image/arrowtool.h"
#include "image/croptool.h"
#include "image/ellipsetool.h"
#include "image/freehandtool.h"
#include "image/linetool.h"
#include "image/numberedmarkertool.h"
#include "image/picture.h"
#include "image/rectangletool.h"
#include "image/textstamp.h"
#include "image/upscale.h"

Editor::Editor(QObject* parent) : QObject(parent), m_picture(new Picture(this)) {
    m_tools.push_back(std::make_unique<LineTool>());
    m_tools.push_back(std::make_unique<FreehandTool>());
    m_tools.push_back(std::make_unique<EllipseTool>());
    m_tools.push_back(std::make_unique<ArrowTool>());
    m_tools.push_back(std::make_unique<RectangleTool>());
    m_tools.push_back(std::make_unique<NumberedMarkerTool>(*m_picture));
    m_tools.push_back(std::make_unique<HighlighterTool>());
    m_tools.push_back(std::make_unique<CropTool>());
    // A moved, reshaped or restyled mark is a new object, and still the one selected.
    connect(m_picture, &Picture::markReplaced, this, [this](const DrawTool* was, const DrawTool* now) {
        if (was == m_selectedMark)
            m_selectedMark = now;
    });
    // Undo and redo may take the selected mark away, or put others before it.
    connect(m_picture->history(), &PictureHistory::indexChanged, this, [this] {
        const int at = m_picture->indexOf(m_selectedMark);
        if (at < 0)
            deselect();
        else
            m_selected = at;
        emit overlayChanged();
    });
}

Editor::~Editor() = default;

void Editor::setTool(int tool) {
    if (tool < 0 || tool >= ToolCount || tool == m_tool)
        return;
    cancelDrag();
    m_tool = tool;
}

void Editor::setStyle(const DrawStyle& style) {
    const DrawStyle was = m_style;
    m_style = style;
    if (m_selected < 0)
        return;
    // Only what the control changed: a new line width leaves the mark's colours as they were.
    DrawStyle restyled = m_picture->mark(m_selected).style();
    if (style.lineColor != was.lineColor)
        restyled.lineColor = style.lineColor;
    if (style.lineWidth != was.lineWidth)
        restyled.lineWidth = style.lineWidth;
    if (style.textColor != was.textColor)
        restyled.textColor = style.textColor;
    if (style.textBackground != was.textBackground)
        restyled.textBackground = style.textBackground;
    if (style.fontSize != was.fontSize)
        restyled.fontSize = style.fontSize;
    const DrawStyle& now = m_picture->mark(m_selected).style();
    if (restyled.lineColor != now.lineColor || restyled.lineWidth != now.lineWidth ||
        restyled.textColor != now.textColor || restyled.textBackground != now.textBackground ||
        restyled.fontSize != now.fontSize)
        m_picture->restyleMark(m_selected, restyled);
}

void Editor::startWith(const QImage& image) {
    cancelDrag();
    deselect();
    m_picture->setImage(image);
}

void Editor::takePicture(const QImage& image) {
    emit aboutToChangePicture();
    emit editsDue();
    cancelDrag();
    deselect();
    m_picture->replaceImage(image);
}

void Editor::takeInstrumentPicture(const QImage& frame, bool stretch, bool live) {
    emit editsDue();
    cancelDrag();
    deselect();
    m_screenSize = frame.size();
    // The light background stays while Live: Ctrl+I may even come before its first picture.
    const bool inverted = live && m_picture->isInverted();
    m_picture->replaceImage(stretch ? stretchNearest(frame, 800, 480) : frame, inverted);
    if (live && !m_mirroring) {
        m_mirroring = true;
        emit modeChanged();
    }
}

void Editor::updateFromInstrument(const QImage& screen, const QRect& area) {
    m_screenSize = screen.size();
    m_picture->updateFrom(screen, area);
}

void Editor::startMirroring(bool touch) {
    // The drawing tools rest while the view is the instrument's screen.
    cancelDrag();
    deselect();
    m_mirroring = true;
    m_touch = touch;
    emit modeChanged();
}

void Editor::stopMirroring() {
    m_mirroring = m_touch = false;
    emit modeChanged();
}

void Editor::undo() {
    if (!m_picture->history()->canUndo())
        return; // nothing left to undo: nothing happens
    emit aboutToChangePicture();
    cancelDrag();
    m_picture->history()->undo();
}

void Editor::redo() {
    if (!m_picture->history()->canRedo())
        return;
    emit aboutToChangePicture();
    cancelDrag();
    m_picture->history()->redo();
}

void Editor::invertColors() {
    cancelDrag();
    m_picture->invertColors();
}

void Editor::press(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at) {
    if (m_mirroring) {
        pressTouch(button, at);
        return;
    }
    if (button == Qt::RightButton) {
        m_picture->commit(TextStamp(at, m_labelText, m_style));
        return;
    }
    if (button != Qt::LeftButton || m_drag != Drag::None)
        return;
    m_dragFrom = at;
    // Shift draws over a mark instead of taking it; a crop may start anywhere.
    if (!(modifiers & Qt::ShiftModifier) && m_tool != Crop) {
        if ((m_handle = handleAt(at)) >= 0) {
            m_drag = Drag::Reshaping;
            m_ghost = m_picture->mark(m_selected).clone();
            emit overlayChanged();
            return;
        }
        const int hit = m_picture->markAt(at, m_slack);
        if (hit >= 0) {
            select(hit);
            m_drag = Drag::Moving;
            m_ghost = m_picture->mark(hit).clone();
            return;
        }
    }
    deselect();
    m_drag = Drag::Drawing;
    m_tools[size_t(m_tool)]->press(at, m_style);
    emit overlayChanged();
}

void Editor::move(QPoint to) {
    if (m_mirroring) {
        if (offersTouch())
            if (const std::optional<QPoint> touched = instrumentPoint(to))
                emit touchMoved(*touched);
        return;
    }
    switch (m_drag) {
    case Drag::None:
        return;
    case Drag::Drawing:
        m_tools[size_t(m_tool)]->move(to);
        break;
    case Drag::Moving:
    case Drag::Reshaping:
        // Made afresh from the mark each time, as the release will make it: a box's corners
        // re-sort as one crosses the opposite edge, so a second setHandle would fix another one.
        m_ghost = m_picture->mark(m_selected).clone();
        if (m_drag == Drag::Moving)
            m_ghost->translate(to - m_dragFrom);
        else
            m_ghost->setHandle(m_handle, to);
        break;
    }
    emit overlayChanged();
}

void Editor::release(Qt::MouseButton button, QPoint at) {
    if (m_mirroring) {
        if (offersTouch() && (button == Qt::LeftButton || button == Qt::RightButton)) {
            // A release outside the picture lifts the finger where it left it.
            const QPoint clamped(qBound(0, at.x(), m_picture->size().width() - 1),
                                 qBound(0, at.y(), m_picture->size().height() - 1));
            if (const std::optional<QPoint> touched = instrumentPoint(clamped))
                emit touchReleased(*touched, button == Qt::RightButton);
        }
        return;
    }
    // Any button's release ends the drag under way, as the right button's stamp comes between.
    if (m_drag != Drag::None)
        finishDrag(at);
}

void Editor::finishDrag(QPoint at) {
    const Drag drag = std::exchange(m_drag, Drag::None);
    std::unique_ptr<DrawTool> ghost = std::move(m_ghost);
    if (drag == Drag::Drawing) {
        DrawTool& tool = *m_tools[size_t(m_tool)];
        tool.release(at);
        if (tool.makesMark()) {
            m_picture->commit(tool);
        } else if (auto* crop = dynamic_cast<CropTool*>(&tool)) {
            const QRect area = crop->area();
            tool.cancel();
            m_picture->crop(area);
        }
        tool.cancel();
    } else if (drag == Drag::Moving) {
        m_picture->moveMark(m_selected, at - m_dragFrom);
    } else if (drag == Drag::Reshaping) {
        m_picture->reshapeMark(m_selected, m_handle, at);
    }
    emit overlayChanged();
}

bool Editor::doubleClick(QPoint at) {
    if (m_mirroring)
        return false;
    const int hit = m_picture->markAt(at, m_slack);
    if (hit < 0 || !dynamic_cast<const TextStamp*>(&m_picture->mark(hit)))
        return false;
    cancelDrag();
    select(hit);
    emit textEditRequested(hit);
    return true;
}

bool Editor::takesKey(int key) const {
    // A selection gives Escape up to a capture to cancel; with none, the key still deselects.
    if (key == Qt::Key_Escape)
        return m_drag != Drag::None;
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace)
        return m_selected >= 0 && m_drag == Drag::None;
    return false;
}

bool Editor::key(int key) {
    if (key == Qt::Key_Escape) {
        if (m_drag != Drag::None)
            cancelDrag();
        else if (m_selected >= 0)
            deselect();
        else
            return false;
        return true;
    }
    if (!takesKey(key))
        return false;
    const int index = m_selected;
    deselect();
    m_picture->removeMark(index);
    return true;
}

void Editor::select(int index) {
    if (index < 0 || index >= m_picture->markCount())
        index = -1;
    if (index == m_selected)
        return;
    m_selected = index;
    m_selectedMark = index >= 0 ? &m_picture->mark(index) : nullptr;
    emit overlayChanged();
    if (m_selected >= 0) {
        m_style = m_picture->mark(m_selected).style();
        emit styleTaken(m_style);
    }
}

void Editor::deselect() {
    select(-1);
}

void Editor::setMarkText(int index, const QString& text) {
    if (index < 0 || index >= m_picture->markCount())
        return;
    const auto* stamp = dynamic_cast<const TextStamp*>(&m_picture->mark(index));
    if (!stamp || stamp->text() == text)
        return;
    // Emptied, the label goes, as a label with no text would be an invisible mark.
    if (text.isEmpty()) {
        deselect();
        m_picture->removeMark(index);
        return;
    }
    m_picture->setMarkText(index, text);
}

const DrawTool* Editor::preview() const {
    if (m_drag == Drag::Drawing)
        return m_tools[size_t(m_tool)].get();
    return m_ghost.get();
}

QList<QPoint> Editor::selectionHandles() const {
    if (m_selected < 0)
        return {};
    return m_ghost ? m_ghost->handles() : m_picture->mark(m_selected).handles();
}

QRect Editor::selectionBounds() const {
    if (m_selected < 0)
        return {};
    return m_ghost ? m_ghost->bounds() : m_picture->mark(m_selected).bounds();
}

void Editor::cancelDrag() {
    if (m_drag == Drag::None)
        return;
    if (m_drag == Drag::Drawing)
        m_tools[size_t(m_tool)]->cancel();
    m_drag = Drag::None;
    m_ghost.reset();
    emit overlayChanged();
}

int Editor::handleAt(QPoint at) const {
    const QList<QPoint> handles = selectionHandles();
    for (int i = int(handles.size()) - 1; i >= 0; --i)
        if (std::abs(handles[i].x() - at.x()) <= m_slack + 1 &&
            std::abs(handles[i].y() - at.y()) <= m_slack + 1)
            return i;
    return -1;
}

void Editor::pressTouch(Qt::MouseButton button, QPoint at) {
    const std::optional<QPoint> touched = instrumentPoint(at);
    // The right button holds the touch long, as a finger does for the firmware's long press.
    if ((button == Qt::LeftButton || button == Qt::RightButton) && offersTouch() && touched)
        emit touchPressed(*touched, button == Qt::RightButton);
}

std::optional<QPoint> Editor::instrumentPoint(QPoint at) const {
    const QSize shown = m_picture->size();
    if (!QRect(QPoint(0, 0), shown).contains(at) || m_screenSize.isEmpty())
        return std::nullopt;
    // The same mapping the enlarged picture was made with: picture pixel x shows screen pixel
    // x * screen / shown.
    return QPoint(int(qint64(at.x()) * m_screenSize.width() / shown.width()),
                  int(qint64(at.y()) * m_screenSize.height() / shown.height()));
}
