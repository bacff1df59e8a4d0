#pragma once

#include <vector>

#include "../opengl/OpenGL2DComponent.h"
#include "PlotStyle.h"
#include "StrokeBuilder.h"

namespace zuvo
{
/** One curve over two axes: a stroked line and, optionally, the area between the curve and a
    baseline, drawn as two children (the stroke over the fill).

    The fill is not one column per segment from the curve down to the baseline: on processors
    that rasterise OpenGL themselves, hundreds of tall columns two pixels wide cost many times
    their area. Every run of fillRunLength segments gets one rectangle over the part all its
    columns fill, and each segment only its short remainders above and below it. The triangles
    cover exactly the area the columns did, each pixel once.

    drawData runs once per frame on the thread that drives frames (the OpenGL thread, or the
    message thread's fallback timer). Drawn by OpenGL it rewrites the children's vertices in
    place; otherwise it builds the stroke and fill paths that the children paint through
    juce::Graphics on the message thread. plotLock guards the vertices, both paths and the size,
    and painting reads the paths under it, so a frame thread rebuilding them never races a
    paint. */
class DataPlot : public OpenGL2DParent
{
public:
    class Plot : public OpenGL2DComponent
    {
    public:
        explicit Plot (DataPlot& owner, juce::uint32 mode = juce::gl::GL_TRIANGLE_STRIP);

        /** Out of every renderer's list before the plot whose members it reads is destroyed. */
        void leaveRenderersNow() { leaveRenderers(); }

    protected:
        DataPlot& plot;

    private:
        friend class DataPlot;
        void useColourShader();
        std::vector<float>& vertexData() noexcept { return vertices; }
        /** A frame without this part (no line, no fill) leaves its vertices at zero: nothing to
            draw, so no draw call. */
        void drawElements() override
        {
            if (hasShape.load())
                OpenGL2DComponent::drawElements();
        }
        std::atomic<bool> hasShape { false };
    };

    class Fill : public Plot
    {
    public:
        explicit Fill (DataPlot& owner) : Plot (owner, juce::gl::GL_TRIANGLES) {}
        void paintUsingDirect2D (juce::Graphics& g) override;
    };

    class Stroke : public Plot
    {
    public:
        using Plot::Plot;
        void paintUsingDirect2D (juce::Graphics& g) override;
        void paintOverChildren (juce::Graphics&) override {}
    };

    /** Segments that share one rectangle of the fill. */
    static constexpr size_t fillRunLength = 16;
    /** Quads of the fill for a number of segments: two per segment, one per run. */
    static size_t fillQuadsFor (size_t segments) noexcept { return 2 * segments + (segments + fillRunLength - 1) / fillRunLength; }

    explicit DataPlot (const PlotStyle& style);
    ~DataPlot() override;

    /** The frame's x values, y values and second curve, all of the same length (callers without
        a second curve pass the y values again). */
    template <typename X, typename Y, typename Y2>
    void drawData (const X& x, const Y& y, const Y2& y2)
    {
        drawData (std::data (x), std::data (y), std::data (y2), (size_t) std::size (x));
    }

    void drawData (const float* x, const float* y, const float* y2, size_t numPoints);

    void setColour (juce::Colour colour);
    void setThickness (float thickness);
    void setFillMode (juce::int32 mode);
    void setFillGradient (const juce::ColourGradient& gradient);
    void setGradientColour (int index, juce::Colour colour);
    void setNumPoints (size_t numPoints);

    /** Alpha-blend values along the plot: one column (or row) of texels, texel i taking value
        (offset + i) modulo the count. */
    void setAlphaColumn (const std::vector<float>& alphas, size_t offset);
    void setAlphaRow (const std::vector<float>& alphas, size_t offset);

    float getNormalisedX (float value) const;
    float getNormalisedY (float value) const;
    juce::Point<float> valueToGLPosition (float x, float y) const;
    juce::Point<float> valueToPixel (float x, float y) const;
    /** The software fill's baseline in normalised y (0 top) for the current fill mode. */
    float getFillBaseline (float curvePosition, float secondPosition) const;

    void visibilityChanged() override;
    void alphaChanged() override;
    void resized() override;
    void setAlphaBlending (bool shouldBlend) override;
    void setAlphaBlendValues (const std::vector<std::vector<float>>& columns) override;

    const PlotStyle& getStyle() const noexcept { return style; }
    /** The owner may replace the axes and colours between frames, under a lock its drawing pass
        also holds. */
    PlotStyle& getStyle() noexcept { return style; }

    Fill& getFill() noexcept { return *fill; }
    Stroke& getStroke() noexcept { return *stroke; }
    juce::Path getStrokePath() const;
    juce::Path getFillPath() const;

private:
    void buildVertices (const float* x, const float* y, const float* y2, size_t n);
    void buildPaths (const float* x, const float* y, const float* y2, size_t n);
    juce::Point<float> farVertex (juce::Point<float> point, float secondY) const;
    float normalise (const Axis& axis, float value, float size, float low, float high) const;
    bool limitsSet (float low, float high) const;
    void repaintFromAnyThread();

    std::unique_ptr<Fill> fill;
    std::unique_ptr<Stroke> stroke;
    PlotStyle style;
    juce::Path strokePath, fillPath, curvePath;
    mutable juce::CriticalSection plotLock;
    std::atomic<juce::uint32> lineColour { 0xffffffff };
    juce::Rectangle<float> plotBounds;
    size_t numSegments = 0;
    float lowY, lowX, highY, highX;
    gl::StrokeBuilder strokeBuilder;
    juce::WeakReference<juce::Component> self;
};
} // namespace zuvo
