// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A device name typed or pasted into the port box: false when it holds control characters
// (a pasted line break, a tab), which no serial device name has and which would forge lines
// in the settings file.
bool isValidDeviceName(const QString& name);
