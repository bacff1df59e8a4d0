#pragma once

#include <zuvo_dragables/zuvo_dragables.h>
#include <zuvo_lookandfeel/zuvo_lookandfeel.h>
#include <zuvo_plot/zuvo_plot.h>

/** The handle that sets the reference-zone level: a bar across the plot with the reference's name
    and two arrows at its right end. */
class HoseDragger : public zuvo::ViewComponentOfType<zuvo::Dragable>
{
public:
    explicit HoseDragger (movra::ViewLinkBase& parent);

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    bool hitTest (int x, int y) override;
    void mouseMove (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    juce::String text { "Universal" };
};

/** The transparent strip over the spectrum plot that carries the zone handle and the "A" button
    for automatic zone level. A drag sends every move as an action; its end writes the parameter
    once, with the level the handle itself ended on. Message thread only. */
class HoseDragContainer : public zuvo::ViewComponentOfType<juce::Component>,
                          public movra::ParameterListener,
                          public juce::ComponentListener
{
public:
    explicit HoseDragContainer (movra::ViewLinkBase& parent);
    ~HoseDragContainer() override;

    void setAxis (const zuvo::Axis& axis);
    void resized() override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void parameterValueChanged (std::string_view id, const movra::ParameterValue& value) override;

    void sendHoseTargetMean (juce::Point<float> normalisedPosition);
    void commitHoseTargetMean();
    void hoseTargetMeanReceived (float level);

    HoseDragger& getDragger() noexcept { return *dragger; }
    juce::TextButton& getAutoButton() noexcept { return *autoButton; }

private:
    juce::TextButton& createAndAssignAutoButton();
    void updateDraggerBounds();
    void updateName();

    std::unique_ptr<HoseDragger> dragger;
    std::unique_ptr<juce::TextButton> autoButton;
    zuvo::Axis levelAxis { zuvo::Axis::Range { -60.0f, 0.0f }, zuvo::Axis::linear, true };
};
