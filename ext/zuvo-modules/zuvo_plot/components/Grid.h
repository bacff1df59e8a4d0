#pragma once

#include "../axis/Axis.h"
#include "../opengl/OpenGL2DComponent.h"

namespace zuvo
{
/** Vertical lines where the x axis puts the x values and horizontal lines where the y axis puts
    the y values, each lineThickness pixels wide and kept inside the grid.

    The line rectangles are rebuilt on every resize (message thread) under gridLock; the vertices
    follow at the next frame update, which only tries the lock, so the OpenGL thread never waits:
    a frame that finds it busy keeps the old vertices. Painting through juce::Graphics fills the
    rectangles. */
class Grid : public OpenGL2DComponent
{
public:
    Grid (const Axis& xAxis, const Axis& yAxis, const std::vector<float>& xValues, const std::vector<float>& yValues,
          juce::Colour lineColour, float lineThickness);
    ~Grid() override;

    void setXAxis (const Axis& axis);
    void setYAxis (const Axis& axis);

    /** The line rectangles in pixels for the current size: vertical lines first. */
    virtual std::vector<juce::Rectangle<float>> createLineRectangles() const;

    void resized() override;
    void updateFrame() override;
    void paintUsingDirect2D (juce::Graphics& g) override;

    /** Decade steps from the range's start to its end: the start rounded to a multiple of base,
        then each value plus base to the power of its decade, up to the first value at or past
        the end. Over 20 .. 20000 with base 10: 20, 30, .. 90, 100, 200, .. 20000 (28 values). */
    static std::vector<float> createLinePositions (juce::Range<float> range, float base);

    /** start, start + step, ... up to the first value at or past the end. */
    static std::vector<float> createLinearLinePositions (juce::Range<float> range, float step);

    /** One axis value per pixel column (or row, for the y axis) of a size. */
    static std::vector<float> createPixelSlope (const Axis& axis, int pixels);

    std::vector<juce::Rectangle<float>> getLines() const;

private:
    void rebuildVertices();

    mutable juce::CriticalSection gridLock;
    Axis xAxis, yAxis;
    std::vector<float> xValues, yValues;
    juce::Colour lineColour;
    float lineThickness;
    std::vector<juce::Rectangle<float>> lines;
    juce::Rectangle<float> linesArea;
    std::atomic<bool> geometryChanged { false };
};
} // namespace zuvo
