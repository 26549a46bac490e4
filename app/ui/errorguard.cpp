// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/errorguard.h"

#include <QMessageBox>

namespace {
// Reports errors in a modal box, or through a hook when one is set. The function-local static
// exists from its first use; setting an empty hook brings the box back.
std::function<void(const QString&)>& errorHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}
} // namespace

void setErrorMessageHook(std::function<void(const QString&)> hook) {
    errorHook() = std::move(hook);
}

void showErrorMessage(QWidget* parent, const QString& text) {
    if (errorHook()) {
        errorHook()(text);
        return;
    }
    QMessageBox::critical(parent, QStringLiteral("Error"), text);
}
