#include "movra_juce_audio_processor_wrapper.h"
