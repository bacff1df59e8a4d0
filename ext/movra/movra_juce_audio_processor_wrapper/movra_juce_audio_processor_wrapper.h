/*
BEGIN_JUCE_MODULE_DECLARATION
  ID:               movra_juce_audio_processor_wrapper
  vendor:           korvane
  version:          1.0.3
  name:             movra audio processor wrapper
  description:      The plug-in framework's processor wrapper, bus layouts and process spec.
  dependencies:     juce_audio_processors juce_dsp movra_processor_memory movra_parameters
                    movra_state movra_view
END_JUCE_MODULE_DECLARATION
*/
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <movra_processor_memory/movra_processor_memory.h>
#include <movra_parameters/movra_parameters.h>
#include <movra_state/movra_state.h>
#include <movra_view/movra_view.h>

#include "AudioBus/movra_AudioBusChannelSet.h"
#include "AudioProcessor/movra_ProcessSpec.h"
#include "Parameters/movra_JUCEBridgedParameter.h"
#include "AudioProcessor/movra_ProcessingControllerContext.h"
#include "AudioProcessor/movra_WrapperUtilities.h"
#include "AudioProcessor/movra_AudioProcessorWrapper.h"
