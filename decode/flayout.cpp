/*
 * Decides which of two layouts a frame uses by reading the same bytes both ways and counting equal
 * horizontal neighbours in each reading.
 */
#include "decode/flayout.h"

#include "decode/framedecoder.h"
#include "decode/models.h"
#include "decode/types.h"

namespace {

// Writes `index` only on success. The reference stays valid because the model table is static.
const ModelInfo& modelNamed(const char* settingsName, int& index) {
    const auto found = findModelBySettingsName(QString::fromLatin1(settingsName));
    if (!found)
        throw PanelError(QStringLiteral("No model \"%1\"").arg(QLatin1String(settingsName)));
    index = *found;
    return modelAt(index);
}

// Byte order and channel swap do not change which words are equal, only where they sit.
qint64 equalNeighbours(const FrameFormat& f, const char* bytes) {
    qint64 score = 0;
    for (int y = 0; y < f.height; ++y) {
        quint16 previous = frameWordAt(f, bytes, 0, y);
        // Starting at 1 keeps the last word of one row from being compared with the first of the
        // next. A row A A A B B scores 3.
        for (int x = 1; x < f.width; ++x) {
            const quint16 word = frameWordAt(f, bytes, x, y);
            score += word == previous;
            previous = word;
        }
    }
    return score;
}

} // namespace

FLayoutChoice chooseFLayout(const char* bytes, qint64 size) {
    int plainModel = -1, quadrantModel = -1;
    const FrameFormat& plain = modelNamed("F v3.1", plainModel).frame;
    const FrameFormat& quadrants = modelNamed("F v2.2", quadrantModel).frame;
    // Checked before scoring because frameWordAt does no bounds checks of its own.
    if (size != plain.pixelBytes() || size != quadrants.pixelBytes())
        throw PanelError(
            QStringLiteral("A NanoVNA-F frame has %1 bytes, not %2").arg(plain.pixelBytes()).arg(size));
    FLayoutChoice choice;
    choice.plainScore = equalNeighbours(plain, bytes);
    choice.quadrantScore = equalNeighbours(quadrants, bytes);
    // The strict comparison is what makes a tie fall to the plain layout.
    choice.model = choice.quadrantScore > choice.plainScore ? quadrantModel : plainModel;
    return choice;
}
