/*
BEGIN_JUCE_MODULE_DECLARATION
  ID:               zuvo_analytics
  vendor:           korvane
  version:          1.0.3
  name:             zuvo analytics
  description:      Usage analytics with the user's consent: the analytics controller, the relay
                    destinations with their wire format, settings, batches and back-off, and the
                    control trackers.
  dependencies:     juce_analytics juce_audio_processors zuvo_server zuvo_utilities
END_JUCE_MODULE_DECLARATION
*/
#pragma once

#include <juce_analytics/juce_analytics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <zuvo_server/zuvo_server.h>
#include <zuvo_utilities/zuvo_utilities.h>

#include "destinations/BaseAnalyticsDestination.h"
#include "destinations/RelayedGoogleAnalyticsDestination.h"
#include "destinations/KorvaneAnalyticsDestination.h"
#include "controller/AnalyticsController.h"
#include "trackers/SliderTracker.h"
#include "trackers/DropdownTracker.h"
