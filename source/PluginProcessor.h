#pragma once

#include "editor/PluginEditor.h"
#include "processing/MainProcessingController.h"
#include "processing/MainProcessingModel.h"
#include "product/ProductName.h"

/** The product's processor: the framework wrapper over the product's model, controller and editor. */
using PluginProcessor = movra::AudioProcessorWrapper<MainProcessingModel, MainProcessingController, PluginEditor>;
