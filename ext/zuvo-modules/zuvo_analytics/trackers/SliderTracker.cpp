/*
 * Registers with one slider for the tracker's lifetime and logs the slider's value as it stands
 * when a drag ends and, if asked, on value changes.
 */
#include "SliderTracker.h"

namespace zuvo
{
SliderTracker::SliderTracker (juce::Slider& s, bool everyChange)
    : slider (s), logEveryChange (everyChange)
{
    slider.addListener (this);
}

SliderTracker::~SliderTracker()
{
    slider.removeListener (this);
}

void SliderTracker::sliderValueChanged (juce::Slider* changed)
{
    if (changed == &slider && logEveryChange)
        logValue();
}

// With logEveryChange a drag logs its changes and then its last value once more.
void SliderTracker::sliderDragEnded (juce::Slider* changed)
{
    if (changed == &slider)
        logValue();
}

void SliderTracker::logValue()
{
    juce::StringPairArray parameters;
    parameters.set ("SliderValue", juce::String (toGeneralText (slider.getValue())));
    juce::Analytics::getInstance()->logEvent (slider.getName(), parameters, 23);
}
} // namespace zuvo
