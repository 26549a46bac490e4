// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/picturehistory.h"

// Keeps the steps in a list with an index that parts those done from those undone. A push drops
// the undone ones, runs the new step and trims the oldest; undo and redo run one step and then
// move the index, so listeners hear of it when the picture has already changed.
void PictureHistory::push(std::unique_ptr<HistoryStep> step) {
    m_steps.erase(m_steps.begin() + m_index, m_steps.end());
    step->redo();
    m_steps.push_back(std::move(step));
    // A 61st step pushes out the first. One step over the byte limit by itself stays, as the count
    // is then 1.
    while (count() > stepLimit || (count() > 1 && bytes() > byteLimit))
        m_steps.erase(m_steps.begin());
    setIndex(count());
}

void PictureHistory::undo() {
    if (!canUndo())
        return;
    m_steps[size_t(m_index - 1)]->undo();
    setIndex(m_index - 1);
}

void PictureHistory::redo() {
    if (!canRedo())
        return;
    m_steps[size_t(m_index)]->redo();
    setIndex(m_index + 1);
}

void PictureHistory::clear() {
    m_steps.clear();
    setIndex(0);
}

const HistoryStep* PictureHistory::step(int i) const {
    return i >= 0 && i < count() ? m_steps[size_t(i)].get() : nullptr;
}

qint64 PictureHistory::bytes() const {
    qint64 sum = 0;
    for (const auto& s : m_steps)
        sum += s->bytes();
    return sum;
}

void PictureHistory::markExported() {
    for (int i = m_index - 1; i >= 0; --i) {
        HistoryStep& s = *m_steps[size_t(i)];
        if (s.kind() == HistoryStep::Kind::Replace)
            break; // what came before is on another picture, which did not go out
        s.m_exported = true;
    }
}

PictureHistory::Unexported PictureHistory::unexportedMarks() const {
    bool earlier = false;
    // Walks back from the newest step done; undone steps do not count. Once a replacement is
    // passed, an unexported mark belongs to an earlier picture.
    for (int i = m_index - 1; i >= 0; --i) {
        const HistoryStep& s = *m_steps[size_t(i)];
        if (s.kind() == HistoryStep::Kind::Replace)
            earlier = true;
        else if (s.kind() == HistoryStep::Kind::Mark && !s.m_exported)
            return earlier ? Unexported::OnEarlierPicture : Unexported::OnPicture;
    }
    return Unexported::None;
}

void PictureHistory::setIndex(int index) {
    m_index = index;
    emit indexChanged(index);
}
