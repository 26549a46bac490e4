// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>

// The box in which a label's text is edited in place: Enter keeps the text, Shift+Enter starts
// a new line, Escape gives up. Leaving the box keeps the text too. It deletes itself when done.
class TextMarkEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    TextMarkEditor(const QString& text, QWidget* parent);

    // Ends the edit now, as Enter (`keep`) or Escape would.
    void finish(bool keep);

signals:
    void finished(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_done = false;
};
