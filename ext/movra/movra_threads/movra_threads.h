/*
BEGIN_JUCE_MODULE_DECLARATION
  ID:               movra_threads
  vendor:           korvane
  version:          1.0.0
  name:             movra threads
  description:      What every module's thread-bound code shares: how the plug-in declares its
                    thread-locals. Headless, and below every other movra module.
  dependencies:     juce_core
END_JUCE_MODULE_DECLARATION
*/
#pragma once

#include "threads/StaticThreadLocal.h"
