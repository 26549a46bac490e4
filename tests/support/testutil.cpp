// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/testutil.h"

#include <QFile>
#include <QFileDialog>
#include <QTimer>

// Reads and writes whole files, and answers a file dialog from a queued callback.
QByteArray ReadWholeFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

void AnswerFileDialog(QFileDialog* dialog, const QString& name, QString* proposed) {
    // The zero timer fires once an event loop runs, so this must be called before the dialog's
    // blocking exec(). With the dialog as context, the callback is dropped if it is destroyed
    // first.
    QTimer::singleShot(0, dialog, [=] {
        if (proposed)
            *proposed = dialog->selectedFiles().value(0);
        if (name.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(name);
        QMetaObject::invokeMethod(dialog, "accept"); // protected in QFileDialog
    });
}
