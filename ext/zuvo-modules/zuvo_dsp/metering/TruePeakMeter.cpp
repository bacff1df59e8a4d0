#include "TruePeakMeter.h"

namespace zuvo::dsp
{
// The two forms the library offers: plain channels and four channels per register.
template class UpsamplingChain<float>;
template class UpsamplingChain<FloatLanes>;
template class BlockFramer<float>;
template class BlockFramer<FloatLanes>;
template class TruePeakMeter<float>;
template class TruePeakMeter<FloatLanes>;
} // namespace zuvo::dsp
