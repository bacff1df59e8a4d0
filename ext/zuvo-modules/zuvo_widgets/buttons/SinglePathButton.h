#pragma once

namespace zuvo
{
/** A button whose face is a vector path, filled by the look-and-feel in a colour chosen from the
    button's state. The path is fitted in place into the bounds less the border on every resize. */
class SinglePathButton : public juce::Button
{
public:
    enum ColourIds
    {
        pathColourId         = 0x2007001,
        pathDownColourId     = 0x2007002,
        pathOverColourId     = 0x2007003,
        pathOnColourId       = 0x2007004,
        pathOnDownColourId   = 0x2007005,
        pathOnOverColourId   = 0x2007006,
        pathDisabledColourId = 0x2007007
    };

    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;
        virtual void drawPathButton (juce::Graphics&, const juce::Path&, SinglePathButton&,
                                     bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) = 0;
    };

    SinglePathButton (const juce::String& name, const juce::Path& path);
    SinglePathButton (const juce::String& name, const void* svgData, size_t svgSize);

    /** Normal for the plain off and on states, active for every down and over state. */
    virtual void setColours (juce::Colour normal, juce::Colour active, juce::Colour disabled);
    virtual void setPath (const juce::Path&);
    virtual void setJustification (juce::Justification);
    /** Top and bottom as fractions of the height, left and right of the width. */
    virtual void setBorder (const juce::BorderSize<float>&);
    virtual void setPreserveProportions (bool);
    virtual const juce::Path& getPath() const { return path; }

    /** The border as (top, left, bottom, right) fractions. */
    void setPathMargins (float top, float left, float bottom, float right) { setBorder ({ top, left, bottom, right }); }

    void setDrawBackground (bool shouldDraw);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void resized() override;

protected:
    static void fitPath (juce::Path&, juce::Rectangle<int> bounds, const juce::BorderSize<float>&,
                         bool preserveProportions, juce::Justification);

    juce::Path path;
    juce::Justification justification { juce::Justification::centred };
    juce::BorderSize<float> border;
    bool preserveProportions = true;
    bool drawBackground = false;
};
} // namespace zuvo
