// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/types.h"

#include <QString>

// Builds the exception from a QString, kept as UTF-8 for what().
PanelError::PanelError(const QString& text) : std::runtime_error(text.toStdString()) {}
