// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/drawstyle.h"
#include "image/picturehistory.h"

#include <QPoint>
#include <memory>

class DrawTool;
class Picture;

// The operations on one mark, each one undo step. Marks are named by their place in the
// picture's list, which undo and redo keep, as the history is walked strictly back and forth.

// A mark put on the picture or taken off it: each is the other's undo.
class MarkSlotCommand : public HistoryStep {
public:
    void redo() override;
    void undo() override;

protected:
    // Without a mark: the one at `index`.
    MarkSlotCommand(Picture& picture, std::shared_ptr<DrawTool> mark, int index, bool adds,
                    const QString& name);

private:
    void put(bool on);

    Picture& m_picture;
    std::shared_ptr<DrawTool> m_mark;
    int m_index;
    bool m_adds;
};

class AddMarkCommand : public MarkSlotCommand {
public:
    AddMarkCommand(Picture& picture, std::shared_ptr<DrawTool> mark);
};

class DeleteMarkCommand : public MarkSlotCommand {
public:
    DeleteMarkCommand(Picture& picture, int index);
};

// A mark changed in place: the one before and the one after swap in the list.
class ChangeMarkCommand : public HistoryStep {
public:
    void redo() override;
    void undo() override;

protected:
    ChangeMarkCommand(Picture& picture, int index, const QString& name);
    // The mark as it will be, to change before the step is pushed.
    DrawTool& after() { return *m_after; }

private:
    Picture& m_picture;
    int m_index;
    std::shared_ptr<DrawTool> m_after;
    std::shared_ptr<DrawTool> m_before;
};

class MoveMarkCommand : public ChangeMarkCommand {
public:
    MoveMarkCommand(Picture& picture, int index, QPoint offset);
};

// A handle (an end of a line or arrow, a corner of a box or ellipse) dragged to a new place.
class ReshapeMarkCommand : public ChangeMarkCommand {
public:
    ReshapeMarkCommand(Picture& picture, int index, int handle, QPoint to);
};

class RestyleMarkCommand : public ChangeMarkCommand {
public:
    RestyleMarkCommand(Picture& picture, int index, const DrawStyle& style);
};

// The text of a label; the mark must be a TextStamp.
class EditTextCommand : public ChangeMarkCommand {
public:
    EditTextCommand(Picture& picture, int index, const QString& text);
};
