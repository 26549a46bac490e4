// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/textmarkeditor.h"

#include <QKeyEvent>

// Edits a label in place and ends exactly once, through finish(), whether a key, a loss of focus
// or the caller ends it.
TextMarkEditor::TextMarkEditor(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent) {
    setObjectName(QStringLiteral("textMarkEditor"));
    setAccessibleName(QStringLiteral("Label text"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    selectAll();
}

void TextMarkEditor::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ShiftModifier)) {
        insertPlainText(QStringLiteral("\n"));
        return;
    }
    if (enter || event->key() == Qt::Key_Escape) {
        finish(enter);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TextMarkEditor::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    finish(true);
}

void TextMarkEditor::finish(bool keep) {
    if (m_done)
        return;
    // Set before anything else because hiding a focused box makes it lose focus, which calls
    // finish(true) again; after Escape that would emit the text just given up.
    m_done = true;
    if (keep)
        emit finished(toPlainText());
    hide();
    deleteLater();
}
