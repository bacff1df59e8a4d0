#include "movra_processor_link.h"

#include "resources/MemoryMessageThreadResourceListener.cpp"
