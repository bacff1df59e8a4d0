/*
BEGIN_JUCE_MODULE_DECLARATION
  ID:               zuvo_processing
  vendor:           korvane
  version:          1.0.3
  name:             zuvo processing controllers
  description:      The base of the processor-side controllers and the root of their tree: parameter,
                    request and action registrations undone on destruction, and the tree's save and
                    restore by child name. Headless.
  dependencies:     movra_juce_audio_processor_wrapper movra_state
END_JUCE_MODULE_DECLARATION
*/
#pragma once

#include <movra_juce_audio_processor_wrapper/movra_juce_audio_processor_wrapper.h>

#include "controllers/ProcessingController.h"
#include "controllers/MainProcessingController.h"
