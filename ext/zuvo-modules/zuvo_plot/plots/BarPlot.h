#pragma once

#include <functional>
#include <vector>

#include "../opengl/OpenGL2DComponent.h"

namespace zuvo
{
/** Bars whose lengths follow values, each optionally topped by a head marker, coloured by a
    plain colour per bar or by a gradient along the bar's direction.

    setValues runs on the frame thread (the OpenGL thread, or the message thread while OpenGL is
    off) and rewrites the vertices in place; the bar and head rectangles it also keeps for
    painting through juce::Graphics are guarded by a short lock, since a frame thread may set
    values while the message thread paints. Colour setters run on the message thread and only
    flag uniforms. */
class BarPlot : public OpenGL2DComponent, public juce::SettableTooltipClient
{
public:
    enum Orientation
    {
        growsUp = 0,
        hangsDown = 1,
        growsLeft = 2,
        growsRight = 3
    };

    struct Options
    {
        /** Only the stop colours and positions are used; no stops means no gradient. */
        juce::ColourGradient gradient;
        juce::Colour barColour;
        juce::int32 orientation = growsUp;
        /** Head thickness as a fraction of the full bar length; 0 or less: no head. */
        float headSize = 0.0f;
        juce::Colour headColour;
        /** Gap between neighbouring bars as a fraction of the extent across the bars. */
        float barSpacing = 0.0f;
        bool reversed = false;
    };

    explicit BarPlot (const Options& options);
    ~BarPlot() override;

    /** Bar length as a fraction of the full length, from the input value; identity by default. */
    std::function<float (float)> valueFunction;
    /** Bar colour from the colour input; the options' bar colour by default. */
    std::function<juce::Colour (float)> colourFunction;

    void setValues (const float* values, const float* colourValues, size_t numBars);
    void setValues (const std::vector<float>& values, const std::vector<float>& colourValues);
    void setValue (float value);
    void setValue (float value, float colourValue);

    void setBarColour (int index, juce::Colour colour);
    void setHeadColour (juce::Colour colour);
    void repaintAsync();

    void resized() override;
    void paintUsingDirect2D (juce::Graphics& g) override;

    const Options& getOptions() const noexcept { return options; }
    std::vector<juce::Rectangle<float>> getBars() const;
    std::vector<juce::Rectangle<float>> getHeads() const;
    std::vector<juce::Colour> getBarColours() const;
    const juce::ColourGradient& getSoftwareGradient() const noexcept { return softwareGradient; }

private:
    void buildShader();
    void rebuildSoftwareGradient();
    bool hasHead() const noexcept { return options.headSize > 0.0f; }

    float value = 0.0f, colourValue = 0.0f;
    std::vector<juce::Rectangle<float>> bars;
    std::vector<juce::Colour> barColours;
    std::vector<juce::Rectangle<float>> heads;
    Options options;
    juce::ColourGradient softwareGradient;
    mutable juce::SpinLock geometryLock;
    std::atomic<int> plotWidth { 0 }, plotHeight { 0 };
    juce::WeakReference<juce::Component> self;
};

/** Three bar plots stacked in one rectangle (bar 0 at the back, bar 2 in front): the readings of
    one channel of a level meter. */
class MeterPlot : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** The options of bar 1, of bar 0 and of bar 2, in that order. */
    struct OptionsTriple
    {
        BarPlot::Options bar1, bar0, bar2;
    };

    explicit MeterPlot (const OptionsTriple& options);
    MeterPlot (const BarPlot::Options& bar1, const BarPlot::Options& bar0, const BarPlot::Options& bar2);
    ~MeterPlot() override;

    /** Bar 1 takes the first value, bar 0 the second, bar 2 the third. */
    void setValues (float value1, float value0, float value2);
    void setValues (float value1, float value0, float value2, float colour1, float colour0, float colour2);
    void setBarColour (int key, int index, juce::Colour colour);
    void setHeadColour (int key, juce::Colour colour);

    void resized() override;

    std::map<int, std::unique_ptr<BarPlot>> bars;
};
} // namespace zuvo
