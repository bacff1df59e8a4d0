/*
BEGIN_JUCE_MODULE_DECLARATION
  ID:               zuvo_async
  vendor:           korvane
  version:          1.0.3
  name:             zuvo async
  description:      Calls handed to the message thread, asynchronous listener adaptors, thread-aware
                    listener lists, the notification hub, the background audio-file reader, the
                    real-time-safe job spooler, the processor watchdog and the audio-thread
                    allocation scope.
  dependencies:     juce_events juce_data_structures juce_audio_formats juce_dsp zuvo_utilities
END_JUCE_MODULE_DECLARATION
*/
#pragma once

// Headless on purpose: no juce_gui_basics in these headers. Components appear only as forward
// declarations or template arguments; the one adaptor of a GUI-side JUCE class lives in
// listeners/AsyncParameterListener.h, which its users include themselves.
#include <juce_events/juce_events.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>
#include <zuvo_utilities/zuvo_utilities.h>

#include "invoker/ArgQueue.h"
#include "invoker/AsyncInvoker.h"
#include "invoker/AsyncInvokerWithArguments.h"
#include "listeners/AsyncListenerAdaptors.h"
#include "listeners/ThreadAwareListenerList.h"
#include "notifications/NotificationHub.h"
#include "audio/AudioFileChunkTable.h"
#include "audio/VettedAudioStream.h"
#include "audio/Mp3FrameTable.h"
#include "audio/Mp3FrameCheckingStream.h"
#include "audio/OggVorbisPageWalker.h"
#include "audio/WaveFormatTag.h"
#include "audio/FlacStreamHeader.h"
#include "audio/AudioFileDecoder.h"
#include "audio/DecoderProtocol.h"
#include "audio/AsyncAudioFileReader.h"
#include "realtime/RealtimeSafeAsyncJobSpooler.h"
#include "realtime/LearningThread.h"
#include "realtime/ProcessorWatchdog.h"
#include "realtime/AudioThreadAllocation.h"
