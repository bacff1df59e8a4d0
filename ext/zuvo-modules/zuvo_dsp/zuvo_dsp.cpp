#include "zuvo_dsp.h"

// The load-time statics (CPU features, spec identifiers) come first so that they exist before
// anything else of the module is initialised.
#include "system/CpuFeatures.cpp"
#include "processing/ProcessSpec.cpp"
#include "containers/ChannelBlock.cpp"
#include "containers/RingBuffer.cpp"
#include "maths/VectorMaths.cpp"
#include "fft/FftwSupport.cpp"
#include "fft/RealFFT.cpp"
#include "fft/PffftRealFFT.cpp"
#include "windows/Windows.cpp"
#include "analysis/ShortTimeFourierTransform.cpp"
