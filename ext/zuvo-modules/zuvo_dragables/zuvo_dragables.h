/*
BEGIN_JUCE_MODULE_DECLARATION
  ID:               zuvo_dragables
  vendor:           korvane
  version:          1.0.3
  name:             zuvo dragables
  description:      Components dragged inside a movement area with anchors and constrainers, groups
                    that move several together, and their attachments to parameters.
  dependencies:     juce_gui_basics juce_audio_processors zuvo_async zuvo_plot movra_view
END_JUCE_MODULE_DECLARATION
*/
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <zuvo_async/zuvo_async.h>
#include <zuvo_plot/zuvo_plot.h>
#include <movra_view/movra_view.h>

#include "dragables/Dragable.h"
#include "attachments/DragableAttachments.h"
