#include "zuvo_analytics.h"

#include "destinations/BaseAnalyticsDestination.cpp"
#include "destinations/RelayedGoogleAnalyticsDestination.cpp"
#include "destinations/KorvaneAnalyticsDestination.cpp"
#include "controller/AnalyticsController.cpp"
#include "trackers/SliderTracker.cpp"
