#pragma once

#include "FftwSupport.h"

#include <complex>
#include <cstdint>

namespace zuvo::dsp
{
/** The library's second real FFT, with the calling shape of RealFFT but prepared at any even
    size N: forward from N real samples to N/2 + 1 complex bins, inverse back scaled by 1/N.

    Two forms: `ordered` gives the usual bins DC ... Nyquist. `unordered` leaves the spectrum in the
    backend's packed layout, for frequency-domain work that does not care about bin order: N floats,
    bin 0 holding (DC, Nyquist) and bins 1 ... N/2 - 1 as usual; the entry N/2 is neither written
    nor read. Both round-trip exactly through their own inverse.

    prepare makes the plans under the process-wide planner lock and allocates; the transforms
    allocate nothing. Buffers of any alignment are accepted (unaligned ones go through scratch). */
class PffftRealFFT
{
public:
    enum class Form
    {
        ordered,
        unordered
    };

    explicit PffftRealFFT (Form form = Form::ordered) noexcept : form (form) {}
    ~PffftRealFFT();

    PffftRealFFT (const PffftRealFFT&) = delete;
    PffftRealFFT& operator= (const PffftRealFFT&) = delete;

    /** Sizes for N (even, at least 2; any other N leaves the transform unprepared, and an
        unprepared transform writes nothing). Allocates; not for the audio thread. */
    void prepare (std::uint64_t n);

    bool isPrepared() const noexcept { return forwardPlan != nullptr; }
    std::uint64_t getSize() const noexcept { return size; }
    std::uint64_t getNumBins() const noexcept { return numBins; }
    Form getForm() const noexcept { return form; }

    void forward (const float* time, std::complex<float>* spectrum) noexcept;
    void inverse (const std::complex<float>* spectrum, float* time) noexcept;

    /** Forms with explicit element counts: a short input is zero-padded, a short output receives
        only its leading elements. */
    void forward (const float* time, std::uint64_t timeCount, std::complex<float>* spectrum, std::uint64_t spectrumCount) noexcept;
    void inverse (const std::complex<float>* spectrum, std::uint64_t spectrumCount, float* time, std::uint64_t timeCount) noexcept;

private:
    void releasePlans() noexcept;
    std::uint64_t spectrumLength() const noexcept { return form == Form::ordered ? numBins : size / 2; }

    Form form;
    fftwf_plan forwardPlan = nullptr;
    fftwf_plan inversePlan = nullptr;
    FftwBuffer<std::complex<float>> work;
    FftwBuffer<float> timeScratch;
    std::uint64_t size = 0;
    std::uint64_t numBins = 0;
    float inverseScale = 1.0f;
};
} // namespace zuvo::dsp
