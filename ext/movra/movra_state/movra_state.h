/*
BEGIN_JUCE_MODULE_DECLARATION
  ID:               movra_state
  vendor:           korvane
  version:          1.0.3
  name:             movra plug-in state
  description:      The plug-in state messages (protobuf), state-tree handles for controllers and
                    views, and the parameter set's part of the state. Headless.
  dependencies:     juce_core movra_parameters movra_processor_memory
END_JUCE_MODULE_DECLARATION
*/
#pragma once

#include <juce_core/juce_core.h>
#include <movra_parameters/movra_parameters.h>

#include "Parameters.pb.h"
#include "PluginState.pb.h"
#include "StateTree.pb.h"

#include "state/StateVersion.h"
#include "state/StateTree.h"
#include "state/PluginStateFormat.h"
