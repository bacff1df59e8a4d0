#pragma once

// The lean reference of the analysis benchmarks: one FFTW plan of the analysis' size, executed
// on every frame of every channel of a buffer, with each frame copied into the plan's input as a
// minimal analyzer would. Nothing else.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>

namespace arvo::bench
{
class BareTransforms
{
public:
    explicit BareTransforms (int size)
        : fftSize (size), input (fftwf_alloc_real ((size_t) size)), output (fftwf_alloc_complex ((size_t) size / 2 + 1)),
          plan (fftwf_plan_dft_r2c_1d (size, input, output, FFTW_MEASURE))
    {
    }

    ~BareTransforms()
    {
        fftwf_destroy_plan (plan);
        fftwf_free (output);
        fftwf_free (input);
    }

    BareTransforms (const BareTransforms&) = delete;
    BareTransforms& operator= (const BareTransforms&) = delete;

    /** The transforms of every complete frame of every channel, frames without overlap. */
    template <typename Buffer>
    void run (const Buffer& audio)
    {
        for (int frame = 0; frame + fftSize <= audio.getNumSamples(); frame += fftSize)
            for (int c = 0; c < audio.getNumChannels(); ++c)
            {
                std::copy_n (audio.getReadPointer (c, frame), fftSize, input);
                fftwf_execute (plan);
                benchmark::DoNotOptimize (output[7][0]);
            }
    }

    float* getInput() const noexcept { return input; }
    fftwf_complex* getOutput() const noexcept { return output; }
    fftwf_plan getPlan() const noexcept { return plan; }

private:
    int fftSize;
    float* input;
    fftwf_complex* output;
    fftwf_plan plan;
};
} // namespace arvo::bench
