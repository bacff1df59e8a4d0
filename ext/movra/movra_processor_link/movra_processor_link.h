/*
BEGIN_JUCE_MODULE_DECLARATION
  ID:               movra_processor_link
  vendor:           korvane
  version:          1.0.3
  name:             movra processor link
  description:      An editor's link to the processor: the lock-free message-thread queue, the
                    message-thread resource listener and parameter link. Headless.
  dependencies:     juce_core juce_events movra_processor_memory movra_parameters
END_JUCE_MODULE_DECLARATION
*/
#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <movra_processor_memory/movra_processor_memory.h>
#include <movra_parameters/movra_parameters.h>

#include "queue/MessageThreadExecutionQueue.h"
#include "queue/RealtimeScope.h"
#include "queue/CoalescedMessageThreadCall.h"
#include "resources/MemoryMessageThreadResourceListener.h"
#include "parameters/MemoryViewParameterHelpers.h"
#include "parameters/MemoryMessageThreadParameterLink.h"
#include "link/LinkToProcessor.h"
#include "link/MemoryLinkToProcessor.h"
