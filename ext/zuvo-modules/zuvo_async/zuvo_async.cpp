#include "zuvo_async.h"

// The hub builds and places dialogs on host components; only its source needs the GUI classes.
#include <juce_gui_basics/juce_gui_basics.h>

#include "invoker/AsyncInvoker.cpp"
#include "listeners/AsyncListenerAdaptors.cpp"
#include "notifications/NotificationHub.cpp"
#include "audio/AsyncAudioFileReader.cpp"
#include "realtime/LearningThread.cpp"
#include "realtime/ProcessorWatchdog.cpp"
#include "realtime/AudioThreadAllocation.cpp"
