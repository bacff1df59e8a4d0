#include "movra_juce_audio_processor_wrapper.h"

#include "AudioBus/movra_AudioBusChannelSet.cpp"
#include "AudioProcessor/movra_WrapperUtilities.cpp"
