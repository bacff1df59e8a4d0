/*
BEGIN_JUCE_MODULE_DECLARATION
  ID:               zuvo_lookandfeel
  vendor:           korvane
  version:          1.0.3
  name:             zuvo look-and-feel
  description:      The style-driven look-and-feel with its font table and embedded fonts, the view
                    component bases that pin an editor's look-and-feel, and widgets sized from it.
  dependencies:     juce_gui_basics zuvo_widgets movra_view
END_JUCE_MODULE_DECLARATION
*/
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <movra_view/movra_view.h>
#include <zuvo_widgets/zuvo_widgets.h>

#include "lookandfeel/EmbeddedFonts.h"
#include "lookandfeel/LookAndFeel.h"
#include "views/ViewComponentOfType.h"
#include "views/TopLevelViewComponent.h"
#include "buttons/ExpandArrowButton.h"
