#pragma once

#include <QString>

// A NanoVNA-D version as `git describe` gives it: "v1.2.46", "1.2.46" or "v1.2.29-25-g87427bf";
// a build between releases behaves as the release it names.
class FirmwareRelease {
public:
    explicit FirmwareRelease(const QString& text);

    bool isValid() const { return m_valid; }
    int major() const { return m_major; }
    int minor() const { return m_minor; }
    int patch() const { return m_patch; }
    // The release number compared as one figure: 1.2.40 is 10240.
    int number() const { return m_major * 10000 + m_minor * 100 + m_patch; }

    // "capture rle" answered compressed.
    bool sendsCompressedCapture() const { return m_valid && number() >= 10240; }
    // The firmware that paints a capture argument's text onto its screen and then sends raw.
    bool drawsCaptureArgument() const { return m_valid && number() >= 10220 && number() < 10240; }
    // "refresh on" pushes the display's changes.
    bool hasLiveScreen() const { return m_valid && number() >= 10200; }

private:
    bool m_valid = false;
    int m_major = 0;
    int m_minor = 0;
    int m_patch = 0;
};
