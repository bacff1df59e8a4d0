/*
BEGIN_JUCE_MODULE_DECLARATION
  ID:               movra_parameters
  vendor:           korvane
  version:          1.0.3
  name:             movra parameters
  description:      The parameter catalogue, live parameter instances with lock-free listener
                    lists, value-to-text conversion and the in-process parameter link. Headless.
  dependencies:     juce_core juce_events
END_JUCE_MODULE_DECLARATION
*/
#pragma once

#include "specs/ParameterValue.h"
#include "specs/ParameterSpecConstants.h"
#include "specs/Parameters.h"

#include "conversion/ParameterValueConversionResult.h"
#include "conversion/ParameterValueConversionSegment.h"
#include "conversion/LUTParameterValueConversion.h"
#include "conversion/RangedParameterValueConversion.h"
#include "conversion/ParameterValueConversionModel.h"
#include "conversion/ParameterValueConversionModelForType.h"

#include <movra_threads/movra_threads.h>

#include "instances/ParameterListener.h"
#include "instances/LockFreeListenerList.h"
#include "instances/ParameterInstanceBase.h"
#include "instances/ParameterInstance.h"
#include "instances/ParameterInstanceSet.h"

#include "link/ParameterAttachmentBase.h"
#include "link/ParameterLink.h"
#include "link/MemoryParameterLink.h"
