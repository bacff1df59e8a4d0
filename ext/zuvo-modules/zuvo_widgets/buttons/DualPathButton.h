#pragma once

namespace zuvo
{
/** A path button with a second face shown while it is toggled on; it toggles on click. */
class DualPathButton : public SinglePathButton
{
public:
    DualPathButton (const juce::String& name, const juce::Path& offPath, const juce::Path& onPath);
    DualPathButton (const juce::String& name, const void* offSvgData, size_t offSvgSize,
                    const void* onSvgData, size_t onSvgSize);

    void setPaths (const juce::Path& offPath, const juce::Path& onPath);

    /** Sets both faces to the same path. */
    void setPath (const juce::Path&) override;
    void setJustification (juce::Justification) override;
    void setBorder (const juce::BorderSize<float>&) override;
    void setPreserveProportions (bool) override;
    using SinglePathButton::setPreserveProportions;

    void setJustifications (juce::Justification off, juce::Justification on);
    void setBorders (const juce::BorderSize<float>& off, const juce::BorderSize<float>& on);
    void setPreserveProportions (bool off, bool on);

    const juce::Path& getPath() const override;

    void resized() override;

protected:
    juce::Path onPath;
    juce::Justification onJustification;
    juce::BorderSize<float> onBorder;
    bool onPreserveProportions;
};
} // namespace zuvo
