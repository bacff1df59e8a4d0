/*
BEGIN_JUCE_MODULE_DECLARATION
  ID:               zuvo_hostcontext
  vendor:           korvane
  version:          1.0.3
  name:             zuvo host context
  description:      The VST3 host-context extension: offers a context-info handler to hosts that
                    publish the context of the plug-in's channel (index, name, colour, type, volume,
                    pan, mute, solo) and tells a listener which of those changed.
  dependencies:     juce_audio_processors
END_JUCE_MODULE_DECLARATION
*/
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "vst3/ContextInfoInterfaces.h"
#include "vst3/HostContextInfo.h"
#include "vst3/VST3Extensions.h"
