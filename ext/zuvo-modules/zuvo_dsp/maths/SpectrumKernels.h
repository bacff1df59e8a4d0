#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>

namespace zuvo::dsp
{
/** The inner loops of the analysis, written once for SSE2 (every x86-64 processor) and once for
    AVX2 with FMA; the version that fits the processor is chosen when the library is loaded. On
    other architectures plain loops stand in. None of them allocates, locks or throws.

    The versions differ only in the rounding of their sums (a few units in the last place), far
    below what a level in dB or an average can show. */
namespace SpectrumKernels
{
    /** Each band's non-zero weights, stored one run after another. Run i starts at
        weights[offsets[i]] (a multiple of 8 floats, so runs are 32-byte aligned when the weights
        are), weighs bins startBins[i] .. startBins[i] + lengths[i] - 1 and is padded with zero
        weights to a multiple of 8. The magnitudes a projection reads must therefore hold 8
        readable values past the last bin. */
    struct WeightRuns
    {
        const float* weights = nullptr;
        const std::uint32_t* offsets = nullptr;
        const std::int32_t* startBins = nullptr;
        const std::uint32_t* paddedLengths = nullptr;
        std::size_t numBands = 0;
    };

    /** out[k] = |x[k]| for n bins. */
    void magnitudes (const std::complex<float>* x, float* out, std::size_t n) noexcept;

    /** out[k] = |a[k] + b[k]| for n bins: the magnitude of the sum without storing the sum. */
    void magnitudesOfSum (const std::complex<float>* a, const std::complex<float>* b, float* out, std::size_t n) noexcept;

    /** bands[i] = the dot product of run i with the magnitudes from its start bin, summed in
        eight running sums (bin k of the run in sum k mod 8) combined pairwise at the end. */
    void project (const WeightRuns& runs, const float* magnitudes, float* bands) noexcept;

    /** magnitudes of l, of r and of their sum in one pass over the two spectra. */
    void stereoMagnitudes (const std::complex<float>* l, const std::complex<float>* r, float* magnitudesL, float* magnitudesR,
                           float* magnitudesOfSum, std::size_t n) noexcept;

    /** project for several magnitude rows at once (bands[r] from magnitudes[r]), each result as
        project gives it up to the order in which the eight running sums are finally paired. The
        rows share every load of a weight, so two or three channels cost less than projecting
        them one by one. */
    void projectRows (const WeightRuns& runs, const float* const* magnitudes, float* const* bands, std::size_t rows) noexcept;

    /** out[i] = the sum over p < taps of coefficients[p * stride + i] * values[i + p], for
        i < n, with n a multiple of 8: each output a short dot product with its own coefficients
        over a window sliding along the values. values must hold n + taps - 1 readable values and
        every coefficient row n. */
    void slidingDot (const float* coefficients, std::size_t stride, std::size_t taps, const float* values, float* out,
                     std::size_t n) noexcept;

    struct FrameStatistics
    {
        bool allFinite = true;
        float sumOfSquares = 0.0f;
        float peak = 0.0f;
    };

    /** In one pass over n samples: whether every sample is finite, the sum of the squares and
        the largest magnitude. The squares are summed in four running sums, sample i in sum
        i mod 4. With a non-finite sample the two figures are meaningless. */
    FrameStatistics frameStatistics (const float* x, std::size_t n) noexcept;

    /** out[i] = a[i] * b[i] (windowing a frame); out may be a. */
    void multiply (const float* a, const float* b, float* out, std::size_t n) noexcept;

    /** out[i] = in[i] for n samples (not overlapping): short copies into a history ring, which
        the C library's string-move copy handles poorly on some processors. */
    void copy (const float* in, float* out, std::size_t n) noexcept;

    /** The sums of the squares of two frames. */
    struct PairEnergies
    {
        float a = 0.0f, b = 0.0f;
    };

    /** out[i] = (a[i], b[i]) for n samples: two real frames as the real and imaginary parts of
        one complex frame, with the sums of their squares from the same pass (infinite or NaN when
        a sample is). */
    PairEnergies interleavePair (const float* a, const float* b, std::complex<float>* out, std::size_t n) noexcept;

    /** interleavePair of the windowed frames: out[i] = (a[i] * window[i], b[i] * window[i]), with
        the sums of the squares of the windowed samples. */
    PairEnergies windowPair (const float* a, const float* b, const float* window, std::complex<float>* out, std::size_t n) noexcept;

    /** windowPair, and in the same pass over the samples the figures frameStatistics gives for a
        and for b (the same bits). */
    PairEnergies windowAndMeasurePair (const float* a, const float* b, const float* window, std::complex<float>* out, std::size_t n,
                                       FrameStatistics& figuresA, FrameStatistics& figuresB) noexcept;

    /** From z, the n-point transform of a + i b for real frames a and b, their own spectra for
        bins k = 0 .. n/2, with m = (n - k) mod n:
            spectrumA[k] = (z[k] + conj z[m]) / 2,  spectrumB[k] = (z[k] - conj z[m]) / 2i.
        Every version gives the same bits. n is a power of two; the outputs do not overlap z or
        each other. */
    void splitPairSpectra (const std::complex<float>* z, std::complex<float>* spectrumA, std::complex<float>* spectrumB,
                           std::size_t n) noexcept;

    /** DecibelMaths::amplitudeToDecibels and decibelsToAmplitude, compiled for the processor. */
    void amplitudeToDecibels (const float* in, float* out, int n, float floorDecibels) noexcept;
    void decibelsToAmplitude (const float* in, float* out, int n) noexcept;

    /** The sums a correlation needs over bins [first, end) of two spectra l and r:
        Re and Im of the sum of l conj(r), and the sums of |l|^2 and |r|^2. */
    struct CrossSums
    {
        float xyRe = 0.0f, xyIm = 0.0f, xx = 0.0f, yy = 0.0f;
    };

    CrossSums crossSums (const std::complex<float>* l, const std::complex<float>* r, std::size_t first, std::size_t end) noexcept;

    /** stereoMagnitudes over n bins, and from the same pass over the spectra the crossSums of
        every piece between consecutive cuts: sums[i] = crossSums (l, r, cuts[i], cuts[i + 1]) for
        i + 1 < numCuts (the same figures). The cuts rise; parts beyond n are left out. */
    void stereoMagnitudesAndCrossSums (const std::complex<float>* l, const std::complex<float>* r, float* magnitudesL, float* magnitudesR,
                                       float* magnitudesOfSum, std::size_t n, const std::size_t* cuts, std::size_t numCuts,
                                       CrossSums* sums) noexcept;

    /** out[i] = in[i] * window[i], and in the same pass the figures frameStatistics gives for in. */
    FrameStatistics windowAndMeasure (const float* in, const float* window, float* out, std::size_t n) noexcept;

    /** The figures of two stretches taken as one. */
    inline FrameStatistics combine (const FrameStatistics& a, const FrameStatistics& b) noexcept
    {
        return { a.allFinite && b.allFinite, a.sumOfSquares + b.sumOfSquares, a.peak > b.peak ? a.peak : b.peak };
    }

    /** The instruction set the kernels run with: "avx2+fma", "sse2" or "portable". */
    const char* instructionSet() noexcept;

    /** Tests and benchmarks: run the SSE2 (or portable) versions even on an AVX2 processor.
        Not while another thread runs a kernel. */
    void forceBaseline (bool baseline) noexcept;
} // namespace SpectrumKernels
} // namespace zuvo::dsp
