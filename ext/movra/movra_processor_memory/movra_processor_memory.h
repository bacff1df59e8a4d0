/*
BEGIN_JUCE_MODULE_DECLARATION
  ID:               movra_processor_memory
  vendor:           korvane
  version:          1.0.3
  name:             movra processor memory
  description:      Endpoints, the processor memory and its channels: lock-free streams, requests,
                    resources and actions, plus the stream packet formats.
  dependencies:     juce_core juce_events juce_data_structures
END_JUCE_MODULE_DECLARATION
*/
#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <juce_data_structures/juce_data_structures.h>

#include "logging/Log.h"
#include "values/Value.h"
#include "values/OwnedEntries.h"
#include "state/StdStringOutputStream.h"
#include "streams/ChannelSpan.h"
#include "streams/StreamProducer.h"
#include "streams/StreamConsumer.h"
#include "streams/MemoryStream.h"
#include "streams/StreamPackets.h"
#include "requests/Requests.h"
#include "requests/MemoryRequests.h"
#include "resources/Resources.h"
#include "resources/MemoryResources.h"
#include "actions/Actions.h"
#include "actions/MemoryActions.h"
#include "memory/ProcessorMemory.h"
#include "endpoints/ProcessingGraph.h"
#include "endpoints/LinkToEndpoint.h"
#include "endpoints/Endpoint.h"
#include "endpoints/MemoryViewEndpoint.h"
#include "endpoints/MemoryProcessorEndpoint.h"
