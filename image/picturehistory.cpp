// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/picturehistory.h"

void PictureHistory::push(std::unique_ptr<HistoryStep> step) {
    m_steps.erase(m_steps.begin() + m_index, m_steps.end());
    step->redo();
    step->m_serial = m_nextSerial++;
    m_steps.push_back(std::move(step));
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
    m_exportedBelow = m_nextSerial;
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
    m_exportedBelow = m_nextSerial;
}

bool PictureHistory::hasUnexportedMarks() const {
    // Marks made before the picture was last replaced are not on it any more.
    for (int i = m_index - 1; i >= 0; --i) {
        const HistoryStep& s = *m_steps[size_t(i)];
        if (s.kind() == HistoryStep::Kind::Replace)
            return false;
        if (s.kind() == HistoryStep::Kind::Mark && s.m_serial >= m_exportedBelow)
            return true;
    }
    return false;
}

void PictureHistory::setIndex(int index) {
    m_index = index;
    emit indexChanged(index);
}
