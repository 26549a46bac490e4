// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/devicename.h"

// Rejects a name at its first control character or Unicode line or paragraph separator; an empty
// name passes.
bool isValidDeviceName(const QString& name) {
    for (QChar c : name)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return false;
    return true;
}
