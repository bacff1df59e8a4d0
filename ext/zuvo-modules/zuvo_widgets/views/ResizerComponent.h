#pragma once

namespace zuvo
{
/** The corner handle that resizes an editor within fixed limits and a fixed aspect ratio (the
    ratio of the minimum width to the minimum height). Ctrl+Alt at a press lifts the maximum to
    10000 x 10000 for the rest of the handle's life, for checking layouts at odd sizes. */
class ResizerComponent : public juce::ResizableCornerComponent,
                         public juce::SettableTooltipClient
{
public:
    ResizerComponent (juce::Component* componentToResize,
                      std::pair<float, float> widthLimits,
                      std::pair<float, float> heightLimits);

    void mouseDown (const juce::MouseEvent&) override;

    juce::ComponentBoundsConstrainer& getConstrainer() noexcept { return *constrainer; }

private:
    // Built before the base is given it: the base keeps only a pointer.
    struct ConstrainerHolder
    {
        std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer = std::make_unique<juce::ComponentBoundsConstrainer>();
    };

    ResizerComponent (juce::Component* componentToResize, ConstrainerHolder holder,
                      std::pair<float, float> widthLimits, std::pair<float, float> heightLimits);

    std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer;
};
} // namespace zuvo
