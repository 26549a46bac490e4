// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/markcommands.h"

#include "image/drawtool.h"
#include "image/picture.h"
#include "image/textstamp.h"

// Turns edits of marks into steps that can be undone. A slot command holds one mark and its index,
// and adding and deleting are the same step run in opposite directions. A change command clones
// the mark when built, its subclass alters the clone, and redo and undo swap the two versions.
// Given no mark, the slot constructor takes the picture's own pointer at the index, so undoing a
// delete puts back the same object.
MarkSlotCommand::MarkSlotCommand(Picture& picture, std::shared_ptr<DrawTool> mark, int index, bool adds,
                                 const QString& name)
    : HistoryStep(Kind::Mark, name), m_picture(picture),
      m_mark(mark ? std::move(mark) : picture.markPointer(index)), m_index(index), m_adds(adds) {}

void MarkSlotCommand::redo() {
    put(m_adds);
}

void MarkSlotCommand::undo() {
    put(!m_adds);
}

void MarkSlotCommand::put(bool on) {
    if (on)
        m_picture.insertMark(m_index, m_mark);
    else
        m_picture.takeMark(m_index);
}

// The index is the mark count before adding: with 3 marks, the new one goes in at 3.
AddMarkCommand::AddMarkCommand(Picture& picture, std::shared_ptr<DrawTool> mark)
    : MarkSlotCommand(picture, mark, picture.markCount(), true,
                      mark->placesMarker() ? QStringLiteral("Marker") : QStringLiteral("Draw")) {}

DeleteMarkCommand::DeleteMarkCommand(Picture& picture, int index)
    : MarkSlotCommand(picture, nullptr, index, false, QStringLiteral("Delete")) {}

ChangeMarkCommand::ChangeMarkCommand(Picture& picture, int index, const QString& name)
    : HistoryStep(Kind::Mark, name), m_picture(picture), m_index(index),
      m_after(picture.mark(index).clone()) {}

void ChangeMarkCommand::redo() {
    // Keeps the mark that swapMark() hands back, as undo() needs it to restore the earlier state.
    m_before = m_picture.swapMark(m_index, m_after);
}

void ChangeMarkCommand::undo() {
    m_after = m_picture.swapMark(m_index, m_before);
}

MoveMarkCommand::MoveMarkCommand(Picture& picture, int index, QPoint offset)
    : ChangeMarkCommand(picture, index, QStringLiteral("Move")) {
    // Only the clone moves here; the picture's mark stays as it is until redo().
    after().translate(offset);
}

ReshapeMarkCommand::ReshapeMarkCommand(Picture& picture, int index, int handle, QPoint to)
    : ChangeMarkCommand(picture, index, QStringLiteral("Reshape")) {
    after().setHandle(handle, to);
}

RestyleMarkCommand::RestyleMarkCommand(Picture& picture, int index, const DrawStyle& style)
    : ChangeMarkCommand(picture, index, QStringLiteral("Restyle")) {
    after().setStyle(style);
}

EditTextCommand::EditTextCommand(Picture& picture, int index, const QString& text)
    : ChangeMarkCommand(picture, index, QStringLiteral("Edit text")) {
    // For a mark that is not a label, the clone stays unaltered.
    if (auto* stamp = dynamic_cast<TextStamp*>(&after()))
        stamp->setText(text);
}
