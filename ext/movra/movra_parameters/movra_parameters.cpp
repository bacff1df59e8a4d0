#include "movra_parameters.h"

#include "conversion/ParameterValueConversionResult.cpp"
#include "conversion/ParameterValueConversion.cpp"
#include "instances/LockFreeListenerList.cpp"
#include "instances/ParameterInstanceSet.cpp"
#include "link/MemoryParameterLink.cpp"
