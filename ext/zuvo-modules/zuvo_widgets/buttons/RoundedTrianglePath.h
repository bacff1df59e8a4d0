#pragma once

namespace zuvo
{
/** An equilateral triangle of the given side, apex up at rotation 0, rotated about the centre of
    its bounding box and given corners rounded with radius side x cornerRoundingFactor. */
juce::Path createRoundedTrianglePath (float side, float rotation, float cornerRoundingFactor);

/** The outline of a drawable parsed from SVG (or other image) data; empty when it does not parse. */
juce::Path createPathFromImageData (const void* data, size_t size);

/** The rounded triangle placed in an area: inside the border, aligned by the justification flags
    (horizontally centred or right, vertically centred or bottom; else left and top). The path is
    moved by the aligned corner without subtracting its own bounds' origin. An empty area leaves
    the path where createRoundedTrianglePath put it. */
juce::Path createRoundedTrianglePathInArea (float side, float rotation, juce::Rectangle<float> area, int justificationFlags,
                                            juce::BorderSize<float> border, float cornerRoundingFactor);
} // namespace zuvo
