/*
 * Works out an ellipse's box from its centre and the pointer, and throws rather than wraps when a
 * coordinate overflows.
 */
#include "image/drawtools.h"

#include "decode/types.h"

#include <cmath>
#include <limits>

namespace {

int RoundHalfEven(double v) {
    const double r = std::nearbyint(v); // the default rounding mode sends halves to even
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        throw PanelError(QStringLiteral("Ellipse corner out of range"));
    return int(r);
}

int CheckedSub(int a, int b) {
    int r;
    if (__builtin_sub_overflow(a, b, &r))
        throw PanelError(QStringLiteral("Arithmetic overflow"));
    return r;
}

} // namespace

EllipseBox DragEllipseBox(int AX, int AY, int X, int Y) {
    // Anchor 10 and pointer 15 give dx 5, so the corners 7.5 and 12.5 become 8 and 12.
    const int dx = CheckedSub(X, AX), dy = CheckedSub(Y, AY);
    return {RoundHalfEven(AX - dx * 0.5), RoundHalfEven(AY - dy * 0.5), RoundHalfEven(AX + dx * 0.5),
            RoundHalfEven(AY + dy * 0.5)};
}
