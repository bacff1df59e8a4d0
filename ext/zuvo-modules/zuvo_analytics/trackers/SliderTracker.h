#pragma once

#include <juce_analytics/juce_analytics.h>

namespace zuvo
{
/** Turns the use of one slider into "slider_drag" analytics events (type 23, named after the
    slider's component name, "SliderValue" = its value): once per finished drag, and with
    logEveryChange also for every value change. Events reach the relay only with the user's consent
    (no destination is installed otherwise). Message thread; destroy it before its slider. */
class SliderTracker : public juce::Slider::Listener
{
public:
    SliderTracker (juce::Slider& slider, bool logEveryChange);
    ~SliderTracker() override;

    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

private:
    void logValue();

    juce::Slider& slider;
    bool logEveryChange;

    JUCE_DECLARE_NON_COPYABLE (SliderTracker)
};
} // namespace zuvo
