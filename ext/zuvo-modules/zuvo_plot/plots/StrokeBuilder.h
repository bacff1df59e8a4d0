#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zuvo::gl
{
/** Builds the triangle strip of a stroked line in clip coordinates, in place, in one pass.

    Each segment P -> Q gets the four corners P -/+ o and Q -/+ o, o being perpendicular to the
    segment in pixels and half the line thickness long (halfWidth is that half thickness in clip
    units along x, aspect the width over the height). With mitered joints (0) the start corners of
    a segment are moved to where its sides meet the previous segment's sides, overwriting that
    segment's end corners; beveled joints (2) add a triangle at the outer side instead; curved
    joints (1) add nothing after the first segment. The buffer is never resized: it must hold
    requiredFloats for the point count (writes past its end are dropped). */
class StrokeBuilder
{
public:
    enum JointStyle { mitered = 0, curved = 1, beveled = 2 };

    /** Floats the strip needs for a line through numPoints points in a joint style. */
    static size_t requiredFloats (size_t numPoints, int jointStyle);

    void start (float* buffer, size_t capacity, juce::Point<float> first, float halfWidth, float aspect, int jointStyle);
    void addPoint (juce::Point<float> q);

    size_t getWritePosition() const noexcept { return position; }

private:
    void write (std::initializer_list<juce::Point<float>> points);

    float* data = nullptr;
    size_t capacity = 0, position = 0;
    float h = 0.0f, a = 1.0f;
    int joints = mitered;
    int segments = 0;
    juce::Point<float> previous, beforePrevious;
    juce::Point<float> cornerA, cornerB, cornerC, cornerD;
};
} // namespace zuvo::gl
