#include "zuvo_hostcontext.h"

#include "vst3/VST3Extensions.cpp"
