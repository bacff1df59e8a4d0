#include "PluginProcessor.h"

// JUCE's format glue sets the wrapper type and then calls this for every new instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
