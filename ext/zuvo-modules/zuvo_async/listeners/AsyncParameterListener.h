#pragma once

// Included by the users of this adaptor only: its JUCE base comes with the GUI modules.
#include <juce_audio_processors/juce_audio_processors.h>

#include "AsyncListenerAdaptors.h"

namespace zuvo
{
/** A juce::AudioProcessorValueTreeState::Listener that hears parameter changes on the message
    thread (parameterChangedAsync). */
using AsyncParameterListener = AsyncParameterListenerAdaptor<juce::AudioProcessorValueTreeState::Listener>;
} // namespace zuvo
