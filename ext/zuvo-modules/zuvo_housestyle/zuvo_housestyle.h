/*
BEGIN_JUCE_MODULE_DECLARATION
  ID:               zuvo_housestyle
  vendor:           korvane
  version:          1.0.3
  name:             zuvo house style
  description:      The house look-and-feel family with its colour scheme, accent colour and
                    embedded typefaces, and the library widgets drawn by it: the parameter
                    dropdown, the discrete-value slider, the data table and the live layout tools.
  dependencies:     juce_gui_basics juce_audio_processors juce_analytics zuvo_widgets zuvo_lookandfeel zuvo_analytics zuvo_async
END_JUCE_MODULE_DECLARATION
*/
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <zuvo_async/zuvo_async.h>
#include <zuvo_async/listeners/AsyncParameterListener.h>
#include <zuvo_widgets/zuvo_widgets.h>
#include <zuvo_lookandfeel/zuvo_lookandfeel.h>
#include <zuvo_analytics/zuvo_analytics.h>

#include "widgets/Dropdown.h"
#include "widgets/DataTable.h"
#include "widgets/DiscreteValueSlider.h"
#include "widgets/TachoSlider.h"
#include "lookandfeel/KorvaneLookAndFeel.h"
#include "lookandfeel/KorvaneLookAndFeelRevisions.h"
#include "tools/LiveConstrainer.h"
