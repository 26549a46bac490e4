// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/markcommands.h"

#include "image/drawtool.h"
#include "image/picture.h"
#include "image/textstamp.h"

AddMarkCommand::AddMarkCommand(Picture& picture, std::shared_ptr<DrawTool> mark)
    : HistoryStep(Kind::Mark, mark->placesMarker() ? QStringLiteral("Marker") : QStringLiteral("Draw")),
      m_picture(picture), m_mark(std::move(mark)), m_index(picture.markCount()) {}

void AddMarkCommand::redo() {
    m_picture.insertMark(m_index, m_mark);
}

void AddMarkCommand::undo() {
    m_picture.takeMark(m_index);
}

DeleteMarkCommand::DeleteMarkCommand(Picture& picture, int index)
    : HistoryStep(Kind::Mark, QStringLiteral("Delete")), m_picture(picture), m_mark(picture.markPointer(index)),
      m_index(index) {}

void DeleteMarkCommand::redo() {
    m_picture.takeMark(m_index);
}

void DeleteMarkCommand::undo() {
    m_picture.insertMark(m_index, m_mark);
}

ChangeMarkCommand::ChangeMarkCommand(Picture& picture, int index, const QString& name)
    : HistoryStep(Kind::Mark, name), m_picture(picture), m_index(index),
      m_after(picture.mark(index).clone()) {}

void ChangeMarkCommand::redo() {
    m_before = m_picture.swapMark(m_index, m_after);
}

void ChangeMarkCommand::undo() {
    m_after = m_picture.swapMark(m_index, m_before);
}

MoveMarkCommand::MoveMarkCommand(Picture& picture, int index, QPoint offset)
    : ChangeMarkCommand(picture, index, QStringLiteral("Move")) {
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
    if (auto* stamp = dynamic_cast<TextStamp*>(&after()))
        stamp->setText(text);
}
