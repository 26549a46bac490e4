// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <tuple>

// A NanoVNA-D or NanoVNA-X version as its firmware prints it: a number written into the source
// ("1.2.46", "0.9.102"), never a "v" or a git suffix. Builds between releases carry the number
// the source had then.
class FirmwareRelease {
public:
    explicit FirmwareRelease(const QString& text);

    bool isValid() const { return m_valid; }
    int major() const { return m_major; }
    int minor() const { return m_minor; }
    int patch() const { return m_patch; }
    bool atLeast(int major, int minor, int patch) const {
        return m_valid && std::tie(m_major, m_minor, m_patch) >= std::tie(major, minor, patch);
    }

    // "capture rle" answered compressed: from the build that first said 1.2.38.
    bool sendsCompressedCapture() const { return atLeast(1, 2, 38); }
    // The builds that paint a capture argument's text onto the screen and then send raw.
    bool drawsCaptureArgument() const { return atLeast(1, 2, 17) && !atLeast(1, 2, 38); }
    // "refresh on" pushes the display's changes.
    bool hasLiveScreen() const { return atLeast(1, 2, 0); }

private:
    bool m_valid = false;
    int m_major = 0;
    int m_minor = 0;
    int m_patch = 0;
};
