/*
 * Provides the process-wide planner mutex, constructed on the first call.
 */
#include "FftwSupport.h"

namespace zuvo::dsp
{
std::mutex& fftwPlannerLock() noexcept
{
    static std::mutex lock;
    return lock;
}
} // namespace zuvo::dsp
