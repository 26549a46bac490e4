// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <stdexcept>
#include <string>
#include <vector>

using TByteArr = std::vector<quint8>;

// Raised where a handler has to stop and tell the user; the window's error guard shows the text.
class PanelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit PanelError(const class QString& text);
};
