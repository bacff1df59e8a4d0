/*
 * Transforms real frames to spectra and back with FFTW plans made on the object's scratch arrays.
 * Single frames run directly on the caller's memory where alignment and overlap allow, and through
 * scratch otherwise. Pairs are interleaved into one complex transform and split afterwards, but
 * only once preparePairs has made its plan and if the frames' energies are close enough; otherwise
 * they fall back to two single transforms.
 */
#include "RealFFT.h"
#include "../maths/SpectrumKernels.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace zuvo::dsp
{
// Works on integers because ordering pointers into unrelated arrays is unspecified. The ranges are
// half-open, so neighbours do not overlap: bytes 0 to 15 and 16 to 31 fail the test 16 < 16.
bool rangesOverlap (const void* a, std::size_t aBytes, const void* b, std::size_t bBytes) noexcept
{
    const auto aStart = reinterpret_cast<std::uintptr_t> (a);
    const auto bStart = reinterpret_cast<std::uintptr_t> (b);
    return aStart < bStart + bBytes && bStart < aStart + aBytes;
}

unsigned int RealFFT::forwardPlannerFlags (Planning planning) noexcept
{
    // The forward transform runs for every analysed frame, so its plan is measured (about 0.2 s
    // for 4096 points the first time; FFTW keeps the result for later plans of the process),
    // unless the owner cannot wait for that. The inverse serves only the library's other units
    // and is planned by estimate.
    return planning == Planning::measured ? FFTW_MEASURE : FFTW_ESTIMATE;
}

namespace
{
    // Rounds in the logarithm, not in n: 2800 has log2 of about 11.45 and gives 11 (2048 points),
    // 3000 has about 11.55 and gives 12 (4096 points). The cap of 30 keeps the size within FFTW's
    // int.
    int orderOf (std::uint64_t n) noexcept
    {
        if (n <= 1)
            return 0;
        const auto rounded = std::nearbyint (std::log2 (static_cast<double> (n)));
        return static_cast<int> (std::min (rounded, 30.0));
    }
} // namespace

// The initialisers depend on one another in declaration order: order gives size, size gives
// numBins and the scale, and these size the scratch arrays. Reordering the members in the class
// would break that.
RealFFT::RealFFT (std::uint64_t requestedSize, Planning plannedBy)
    : planning (plannedBy),
      order (orderOf (requestedSize)),
      size (std::uint64_t { 1 } << order),
      numBins (size / 2 + 1),
      inverseScale (1.0f / static_cast<float> (size)),
      timeScratch (size),
      spectrumScratch (numBins)
{
    const std::lock_guard<std::mutex> planner (fftwPlannerLock());
    const auto n = static_cast<int> (size);
    // Measuring overwrites the arrays it plans on, so plans are made on scratch and not on caller
    // data.
    forwardPlan = fftwf_plan_dft_r2c_1d (n, timeScratch.data(), asFftw (spectrumScratch.data()), forwardPlannerFlags (planning));
    inversePlan = fftwf_plan_dft_c2r_1d (n, asFftw (spectrumScratch.data()), timeScratch.data(), FFTW_ESTIMATE);

    // A constructor that throws gets no destructor call, so whichever plan was made is destroyed
    // here, still under the lock.
    if (forwardPlan == nullptr || inversePlan == nullptr)
    {
        if (forwardPlan != nullptr)
            fftwf_destroy_plan (forwardPlan);
        if (inversePlan != nullptr)
            fftwf_destroy_plan (inversePlan);
        throw std::bad_alloc();
    }
}

RealFFT::~RealFFT()
{
    const std::lock_guard<std::mutex> planner (fftwPlannerLock());
    fftwf_destroy_plan (forwardPlan);
    fftwf_destroy_plan (inversePlan);
    if (pairPlan != nullptr)
        fftwf_destroy_plan (pairPlan);
}

// A second call does nothing. A size of 1 never gets a pair plan, so its pairs go through forward.
void RealFFT::preparePairs()
{
    if (pairPlan != nullptr || size < 2)
        return;

    pairInput.resize (size);
    pairOutput.resize (size);
    const std::lock_guard<std::mutex> planner (fftwPlannerLock());
    pairPlan = fftwf_plan_dft_1d (static_cast<int> (size), asFftw (pairInput.data()), asFftw (pairOutput.data()), FFTW_FORWARD,
                                  forwardPlannerFlags (planning));
    if (pairPlan == nullptr)
        throw std::bad_alloc();
}

namespace
{
    // Energies 64 and 1 may share a transform, 65 and 1 may not. Should the product overflow to
    // infinity for huge finite energies, the comparison still gives the right answer.
    bool pairKeepsBothAccurate (SpectrumKernels::PairEnergies e) noexcept
    {
        // Written so that a NaN fails every comparison.
        return std::isfinite (e.a) && std::isfinite (e.b) && e.a > 0.0f && e.b > 0.0f && e.a <= RealFFT::maxPairEnergyRatio * e.b
               && e.b <= RealFFT::maxPairEnergyRatio * e.a;
    }
} // namespace

void RealFFT::forwardPair (const float* a, const float* b, std::complex<float>* outA, std::complex<float>* outB) noexcept
{
    if (pairPlan == nullptr)
    {
        forward (a, outA);
        forward (b, outB);
        return;
    }

    // Both frames are gathered in pairInput before an output is written, so here the outputs may
    // overlay the inputs.
    const auto energies = SpectrumKernels::interleavePair (a, b, pairInput.data(), size);
    forwardInterleavedPair (pairInput.data(), energies.a, energies.b, outA, outB);
}

void RealFFT::forwardInterleavedPair (const std::complex<float>* pair, float energyA, float energyB, std::complex<float>* outA,
                                      std::complex<float>* outB) noexcept
{
    if (pairPlan != nullptr && pairKeepsBothAccurate ({ energyA, energyB }))
    {
        // Frames coming from forwardPair already sit in pairInput and need no copy.
        if (pair != pairInput.data() && ! hasPlanAlignment (pair))
        {
            std::memcpy (static_cast<void*> (pairInput.data()), pair, size * sizeof (std::complex<float>));
            pair = pairInput.data();
        }
        // FFTW leaves the input of an out-of-place complex transform as it was.
        fftwf_execute_dft (pairPlan, asFftw (const_cast<std::complex<float>*> (pair)), asFftw (pairOutput.data()));
        SpectrumKernels::splitPairSpectra (pairOutput.data(), outA, outB, size);
        return;
    }

    // One frame at a time, each taken out of the real or imaginary parts.
    const auto* values = reinterpret_cast<const float*> (pair);
    // Part 0 picks the real parts (frame a), part 1 the imaginary ones (frame b). The second pass
    // reads pair after outA is written, hence the rule that they must not overlap.
    for (std::size_t part = 0; part < 2; ++part)
    {
        for (std::uint64_t i = 0; i < size; ++i)
            timeScratch.data()[i] = values[2 * i + part];
        forward (timeScratch.data(), part == 0 ? outA : outB);
    }
}

void RealFFT::forward (const float* input, std::complex<float>* output) noexcept
{
    const auto timeBytes = size * sizeof (float);
    const auto spectrumBytes = numBins * sizeof (std::complex<float>);

    auto* in = const_cast<float*> (input);
    // The plan was made for separate input and output arrays, so an in-place call has to read from
    // a copy.
    if (! hasPlanAlignment (in) || rangesOverlap (in, timeBytes, output, spectrumBytes))
    {
        std::memcpy (timeScratch.data(), input, timeBytes);
        in = timeScratch.data();
    }

    if (hasPlanAlignment (output))
    {
        fftwf_execute_dft_r2c (forwardPlan, in, asFftw (output));
    }
    else
    {
        fftwf_execute_dft_r2c (forwardPlan, in, asFftw (spectrumScratch.data()));
        std::memcpy (static_cast<void*> (output), spectrumScratch.data(), spectrumBytes);
    }
}

void RealFFT::inverse (const std::complex<float>* input, float* output) noexcept
{
    // FFTW's complex-to-real transform overwrites its input, so it always runs on a copy.
    std::memcpy (static_cast<void*> (spectrumScratch.data()), input, numBins * sizeof (std::complex<float>));

    // The input is already copied, so output may overlap it. With an aligned output the scaling
    // below works in place.
    auto* out = hasPlanAlignment (output) ? output : timeScratch.data();
    fftwf_execute_dft_c2r (inversePlan, asFftw (spectrumScratch.data()), out);

    for (std::uint64_t i = 0; i < size; ++i)
        output[i] = out[i] * inverseScale;
}
} // namespace zuvo::dsp
