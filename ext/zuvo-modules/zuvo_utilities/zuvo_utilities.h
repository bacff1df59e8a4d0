/*
BEGIN_JUCE_MODULE_DECLARATION
  ID:               zuvo_utilities
  vendor:           korvane
  version:          1.0.3
  name:             zuvo utilities
  description:      Library constants and singletons, type names, locale-free number texts,
                    constant maps, the variant, var printing, smoothed random values,
                    serialisation of values to var arrays and the preferences manager.
  dependencies:     juce_core juce_events
END_JUCE_MODULE_DECLARATION
*/
#pragma once

// Headless on purpose: nothing here may pull in juce_gui_basics, so DSP and state code can use it
// in tests that run without a display.
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include "statics/LibraryConstants.h"
#include "statics/LibrarySingleton.h"
#include "types/TypeHelpers.h"
#include "types/ListenerWalk.h"
#include "text/NumberText.h"
#include "text/FileNameText.h"
#include "maps/ConstantMap.h"
#include "maps/ReadingStatusTexts.h"
#include "variant/Variant.h"
#include "variant/VarPrinting.h"
#include "random/SmoothedRandom.h"
#include "serialization/Serializable.h"
#include "preferences/PreferencesManager.h"
