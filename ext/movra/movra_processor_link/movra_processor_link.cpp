#include "movra_processor_link.h"

#include "queue/RealtimeScope.cpp"
#include "queue/CoalescedMessageThreadCall.cpp"
#include "resources/MemoryMessageThreadResourceListener.cpp"
#include "parameters/MemoryViewParameterHelpers.cpp"
#include "parameters/MemoryMessageThreadParameterLink.cpp"
#include "link/MemoryLinkToProcessor.cpp"
