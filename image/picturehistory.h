// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

// What the picture holds besides its pixels. Each step knows it before and after itself, so the
// marker count and the inversion follow undo and redo without a counter kept in step by hand.
struct PictureState {
    int markers = 0;
    bool inverted = false;
};

// One change to the picture, already made when it is recorded.
class HistoryStep {
public:
    enum class Kind { Mark, Invert, Replace };

    HistoryStep(Kind kind, const QString& name, PictureState before, PictureState after)
        : m_kind(kind), m_name(name), m_before(before), m_after(after) {}
    virtual ~HistoryStep() = default;

    virtual void undo() = 0;
    virtual void redo() = 0;
    // The most memory the step holds, undone or not.
    virtual qint64 bytes() const = 0;

    Kind kind() const { return m_kind; }
    QString name() const { return m_name; }
    PictureState before() const { return m_before; }
    PictureState after() const { return m_after; }

private:
    friend class PictureHistory;
    Kind m_kind;
    QString m_name;
    PictureState m_before;
    PictureState m_after;
    quint64 m_serial = 0;
};

// The undo history of the picture, bounded by its step count and by the memory its steps hold:
// a step may keep two copies of a whole picture, so a count alone could hold a gigabyte.
class PictureHistory : public QObject {
    Q_OBJECT
public:
    static constexpr int stepLimit = 60;
    static constexpr qint64 byteLimit = qint64(64) * 1024 * 1024;

    explicit PictureHistory(QObject* parent = nullptr) : QObject(parent) {}

    // Records a step that is already done; steps undone before it are dropped, and the oldest
    // go while a limit is passed (the newest step always stays).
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
    // What the picture holds now, also when the oldest steps were dropped.
    PictureState state() const;

    // The picture as it stands went out whole (saved, copied, dragged): its marks are safe.
    void markExported();
    // Marks on the picture as it stands, made since it last went out.
    bool hasUnexportedMarks() const;

signals:
    void indexChanged(int index);

private:
    void setIndex(int index);

    std::vector<std::unique_ptr<HistoryStep>> m_steps;
    int m_index = 0;
    quint64 m_nextSerial = 1;
    quint64 m_exportedBelow = 1; // steps from this serial on were made after the last export
};
