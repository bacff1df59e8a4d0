/*
BEGIN_JUCE_MODULE_DECLARATION
  ID:               movra_view
  vendor:           korvane
  version:          1.0.3
  name:             movra view side
  description:      The view side of the processor-editor link: view links and their tree, tracked
                    attachments, parameter attachments for widgets, typed view components, the view
                    wrapper the host sees with the view-state tree, and the developer parameter view.
  dependencies:     juce_gui_basics juce_audio_processors movra_processor_link movra_state
END_JUCE_MODULE_DECLARATION
*/
#pragma once

#include <atomic>
#include <charconv>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <movra_processor_link/movra_processor_link.h>
#include <movra_state/movra_state.h>

#include "links/LockedLinkToProcessor.h"
#include "attachments/ParameterAttachmentAdapter.h"
#include "attachments/SliderAttachmentAdapter.h"
#include "attachments/AttachmentHolder.h"
#include "links/TopLevelViewEndpoint.h"
#include "links/ViewLinkBase.h"
#include "components/ViewComponentOfType.h"
#include "components/TopLevelViewComponent.h"
#include "wrapper/ViewWrapper.h"
#include "developer/DeveloperViewComponent.h"
