/*
 * Runs forward and inverse real transforms through FFTW plans that prepare makes on the object's
 * own aligned arrays. The calls without counts pass full lengths to the counted ones, which do the
 * work. Both directions go through the work spectrum, and forward also borrows timeScratch for
 * input it cannot use directly. One object therefore serves one call at a time.
 */
#include "PffftRealFFT.h"

#include <algorithm>
#include <new>

namespace zuvo::dsp
{
PffftRealFFT::~PffftRealFFT()
{
    releasePlans();
}

// Destroying a plan touches the planner's shared state, hence the lock. The null pointers make a
// repeated call harmless and isPrepared false.
void PffftRealFFT::releasePlans() noexcept
{
    const std::lock_guard<std::mutex> planner (fftwPlannerLock());
    if (forwardPlan != nullptr)
        fftwf_destroy_plan (forwardPlan);
    if (inversePlan != nullptr)
        fftwf_destroy_plan (inversePlan);
    forwardPlan = nullptr;
    inversePlan = nullptr;
}

void PffftRealFFT::prepare (std::uint64_t n)
{
    // Has to come before the lock further down: releasePlans takes the same mutex, which is not
    // recursive.
    releasePlans();
    work.resize (0);
    timeScratch.resize (0);
    size = 0;
    numBins = 0;

    // The upper bound of 2^30 keeps n within the int that the plan calls take.
    if (n < 2 || n % 2 != 0 || n > (std::uint64_t { 1 } << 30))
        return;

    size = n;
    numBins = n / 2 + 1;
    inverseScale = 1.0f / static_cast<float> (n);
    work.resize (numBins);
    timeScratch.resize (n);

    const std::lock_guard<std::mutex> planner (fftwPlannerLock());
    forwardPlan = fftwf_plan_dft_r2c_1d (static_cast<int> (n), timeScratch.data(), asFftw (work.data()), FFTW_ESTIMATE);
    inversePlan = fftwf_plan_dft_c2r_1d (static_cast<int> (n), asFftw (work.data()), timeScratch.data(), FFTW_ESTIMATE);
    if (forwardPlan == nullptr || inversePlan == nullptr)
        throw std::bad_alloc();
}

void PffftRealFFT::forward (const float* time, std::complex<float>* spectrum) noexcept
{
    forward (time, size, spectrum, spectrumLength());
}

void PffftRealFFT::inverse (const std::complex<float>* spectrum, float* time) noexcept
{
    inverse (spectrum, spectrumLength(), time, size);
}

void PffftRealFFT::forward (const float* time, std::uint64_t timeCount, std::complex<float>* spectrum,
                            std::uint64_t spectrumCount) noexcept
{
    if (! isPrepared() || time == nullptr || spectrum == nullptr)
        return;

    auto* in = const_cast<float*> (time);
    if (timeCount < size || ! hasPlanAlignment (in))
    {
        const auto n = std::min (timeCount, size);
        std::copy (time, time + n, timeScratch.data());
        std::fill (timeScratch.data() + n, timeScratch.data() + size, 0.0f);
        in = timeScratch.data();
    }

    // The transform always lands in the work spectrum; the caller's layout is written from there.
    fftwf_execute_dft_r2c (forwardPlan, in, asFftw (work.data()));

    // For N = 8 the real part of bin 4 moves into the imaginary part of bin 0, free because DC is
    // real, and four complex values go out instead of five.
    if (form == Form::unordered)
        work.data()[0] = { work.data()[0].real(), work.data()[size / 2].real() };

    std::copy (work.data(), work.data() + std::min (spectrumCount, spectrumLength()), spectrum);
}

void PffftRealFFT::inverse (const std::complex<float>* spectrum, std::uint64_t spectrumCount, float* time,
                            std::uint64_t timeCount) noexcept
{
    if (! isPrepared() || time == nullptr || spectrum == nullptr)
        return;

    const auto n = std::min (spectrumCount, spectrumLength());
    std::copy (spectrum, spectrum + n, work.data());
    std::fill (work.data() + n, work.data() + numBins, std::complex<float> {});

    if (form == Form::unordered)
    {
        const auto packed = work.data()[0];
        work.data()[0] = { packed.real(), 0.0f };
        work.data()[size / 2] = { n > 0 ? packed.imag() : 0.0f, 0.0f };
    }

    // This transform may destroy its input, which is why the caller's spectrum was copied into
    // work first.
    fftwf_execute_dft_c2r (inversePlan, asFftw (work.data()), timeScratch.data());

    const auto count = std::min (timeCount, size);
    for (std::uint64_t i = 0; i < count; ++i)
        time[i] = timeScratch.data()[i] * inverseScale;
}
} // namespace zuvo::dsp
