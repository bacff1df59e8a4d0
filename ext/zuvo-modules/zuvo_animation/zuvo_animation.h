/*
BEGIN_JUCE_MODULE_DECLARATION
  ID:               zuvo_animation
  vendor:           korvane
  version:          1.0.3
  name:             zuvo animation
  description:      The animator that fades and moves components on the message thread.
  dependencies:     juce_gui_basics zuvo_utilities
END_JUCE_MODULE_DECLARATION
*/
#pragma once

// A module of its own because it needs components: the foundation modules stay headless.
#include <juce_gui_basics/juce_gui_basics.h>
#include <zuvo_utilities/zuvo_utilities.h>

#include "animator/Animator.h"
