// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

class QFileDialog;

// Reads a whole file; empty when it cannot be read.
QByteArray ReadWholeFile(const QString& path);
// Creates or replaces the file; false when it cannot be written.
bool WriteWholeFile(const QString& path, const QByteArray& bytes);

// Answers the next showing of a file dialog: picks the name and confirms, or cancels when the
// name is empty. `proposed` receives what the dialog offered before the answer.
void AnswerFileDialog(QFileDialog* dialog, const QString& name, QString* proposed = nullptr);
