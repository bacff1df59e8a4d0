#pragma once

namespace zuvo
{
/** An equilateral triangle of the given side, apex up at rotation 0, rotated about the centre of
    its bounding box and given corners rounded with radius side x cornerRoundingFactor. */
juce::Path createRoundedTrianglePath (float side, float rotation, float cornerRoundingFactor);

/** The outline of a drawable parsed from SVG (or other image) data; empty when it does not parse. */
juce::Path createPathFromImageData (const void* data, size_t size);
} // namespace zuvo
