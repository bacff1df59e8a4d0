#include "movra_state.h"

#include "state/StateTree.cpp"
#include "state/ParameterState.cpp"
#include "state/PluginStateFormat.cpp"
