// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QUndoCommand>
#include <memory>
#include <vector>

// One change to the picture, a QUndoCommand: redo() makes it (also the first time), undo()
// takes it back.
class HistoryStep : public QUndoCommand {
public:
    // Mark: the user's own work on the picture, which closing must not lose unasked.
    enum class Kind { Mark, Invert, Replace };

    HistoryStep(Kind kind, const QString& name) : m_kind(kind) { setText(name); }

    // The most memory the step holds, undone or not.
    virtual qint64 bytes() const { return 0; }

    Kind kind() const { return m_kind; }
    QString name() const { return text(); }

private:
    friend class PictureHistory;
    Kind m_kind;
    bool m_exported = false; // the picture went out (saved, copied, dragged) with this step in it
};

// The undo history of the picture, bounded by its step count and by the memory its steps hold:
// a step may keep two copies of a whole picture, so a count alone could hold a gigabyte.
// QUndoStack bounds only the count, hence a history of its own.
class PictureHistory : public QObject {
    Q_OBJECT
public:
    static constexpr int stepLimit = 60;
    static constexpr qint64 byteLimit = qint64(64) * 1024 * 1024;

    explicit PictureHistory(QObject* parent = nullptr) : QObject(parent) {}

    // Makes the step (its redo()) and records it; steps undone before it are dropped, and the
    // oldest go while a limit is passed (the newest step always stays).
    void push(std::unique_ptr<HistoryStep> step);
    void undo();
    void redo();
    void clear();

    bool canUndo() const { return m_index > 0; }
    bool canRedo() const { return m_index < count(); }
    int count() const { return int(m_steps.size()); }
    // Steps done (not undone), counted from the oldest kept.
    int index() const { return m_index; }
    const HistoryStep* step(int i) const;
    qint64 bytes() const;

    // The picture as it stands went out whole (saved, copied, dragged): its marks are safe.
    void markExported();
    // Where marks are that never went out: closing would lose them. An earlier picture, one a
    // new picture replaced, is still brought back by undo.
    enum class Unexported { None, OnPicture, OnEarlierPicture };
    Unexported unexportedMarks() const;
    bool hasUnexportedMarks() const { return unexportedMarks() != Unexported::None; }

signals:
    void indexChanged(int index);

private:
    void setIndex(int index);

    std::vector<std::unique_ptr<HistoryStep>> m_steps;
    int m_index = 0;
};
