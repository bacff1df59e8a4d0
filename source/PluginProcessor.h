#pragma once

#include "editor/PluginEditor.h"
#include "processing/MainProcessingController.h"
#include "processing/MainProcessingModel.h"
#include "processing/ProductName.h"

/** The product's processor: the framework wrapper over the product's model, controller and editor. */
using PluginProcessor = movra::AudioProcessorWrapper<MainProcessingModel, MainProcessingController, PluginEditor>;

// The wrapper writes its own copy of the name into every state; the preset files are checked
// against the processor's. They must stay one name.
static_assert (std::string_view (PluginProcessor::productName) == productName);
