// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A NanoVNA-D version as its firmware prints it: a number written into the source ("1.2.46"),
// never a "v" or a git suffix. Builds between releases carry the number the source had then.
class FirmwareRelease {
public:
    explicit FirmwareRelease(const QString& text);

    bool isValid() const { return m_valid; }
    int major() const { return m_major; }
    int minor() const { return m_minor; }
    int patch() const { return m_patch; }
    // The release number compared as one figure: 1.2.40 is 10240.
    int number() const { return m_major * 10000 + m_minor * 100 + m_patch; }

    // "capture rle" answered compressed: from the build that first said 1.2.38.
    bool sendsCompressedCapture() const { return m_valid && number() >= 10238; }
    // The builds that paint a capture argument's text onto the screen and then send raw.
    bool drawsCaptureArgument() const { return m_valid && number() >= 10217 && number() < 10238; }
    // "refresh on" pushes the display's changes.
    bool hasLiveScreen() const { return m_valid && number() >= 10200; }

private:
    bool m_valid = false;
    int m_major = 0;
    int m_minor = 0;
    int m_patch = 0;
};
