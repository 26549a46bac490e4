// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

#include <vector>

struct NamedIcon {
    QString fileName;
    QImage image;
};

// The tool and button pictures (20 x 20) and the program's icon (64 x 64), transparent around the shape.
std::vector<NamedIcon> DrawIcons();
