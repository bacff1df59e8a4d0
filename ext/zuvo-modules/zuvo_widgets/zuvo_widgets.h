/*
BEGIN_JUCE_MODULE_DECLARATION
  ID:               zuvo_widgets
  vendor:           korvane
  version:          1.0.3
  name:             zuvo widgets
  description:      The in-house widgets: global mouse and hover listeners, category tooltips, the
                    context menu and the dropdown face, path buttons, the toggle switch and toggle
                    combo box, outline, expandable and scrollable containers, the editor resizer,
                    popups and dialogs, overlay and slide show, text-box sliders, progress
                    indicators and level meters.
  dependencies:     juce_gui_basics zuvo_async
END_JUCE_MODULE_DECLARATION
*/
#pragma once

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <zuvo_async/zuvo_async.h>

#include "views/CreateAndAssign.h"
#include "views/ResizerComponent.h"
#include "mouse/GlobalMouseListener.h"
#include "mouse/MouseHoverListener.h"
#include "tooltips/Tooltip.h"
#include "tooltips/TooltipWindow.h"
#include "tooltips/LocalizableTooltip.h"
#include "menus/MenuOutline.h"
#include "menus/ContextMenu.h"
#include "menus/DropdownMenu.h"
#include "buttons/RoundedTrianglePath.h"
#include "buttons/SinglePathButton.h"
#include "buttons/DualPathButton.h"
#include "buttons/PathButton.h"
#include "buttons/ColouredButtonImages.h"
#include "switches/ToggleSwitch.h"
#include "switches/ToggleComboBox.h"
#include "containers/OutlineComponent.h"
#include "containers/ExpandableContainer.h"
#include "containers/ScrollableTextArea.h"
#include "dialogs/Popup.h"
#include "dialogs/DialogBase.h"
#include "dialogs/LinkOpener.h"
#include "dialogs/ModalNotificationDialog.h"
#include "overlays/Overlay.h"
#include "sliders/TextBoxSlider.h"
#include "progress/ProgressIndicators.h"
#include "meters/LevelMeters.h"
