/*
 * Runs the inner loops of spectrum analysis: magnitudes, band projections, cross sums, frame
 * figures, windowing, and packing two real frames into one complex signal and separating their
 * spectra. A Table holds one full set of kernels, and the public functions forward to the table
 * that active points at, some of them answering n = 0 first. On x86 the table is picked from the
 * processor's features at load. Vector loops pass their leftovers and partial sums to narrower or
 * plain kernels. forceBaseline swaps the shared pointer without synchronisation, so it must not
 * run while other threads call in.
 */
#include "SpectrumKernels.h"
#include "DecibelMaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
 #define ZUVO_KERNELS_X86 1
 #include <immintrin.h>
#else
 #define ZUVO_KERNELS_X86 0
#endif

namespace zuvo::dsp::SpectrumKernels
{
namespace
{
    // Plain loops: the tails of the vector versions and the versions for other architectures.
    void magnitudesPortable (const std::complex<float>* x, float* out, std::size_t n) noexcept
    {
        // The standard lets an array of std::complex<float> be read as floats in the order re, im,
        // re, im, which the kernels here rely on. Bin k therefore sits at floats 2k and 2k + 1.
        const auto* v = reinterpret_cast<const float*> (x);
        // The squares are formed directly, without the scaling of std::hypot, so a part beyond
        // about 1.8e19 overflows to infinity.
        for (std::size_t k = 0; k < n; ++k)
            out[k] = std::sqrt (v[2 * k] * v[2 * k] + v[2 * k + 1] * v[2 * k + 1]);
    }

    // Adds the two spectra before taking the magnitude, so phase counts: bins 3 + 4i and -3 - 4i
    // give 0, not 10.
    void magnitudesOfSumPortable (const std::complex<float>* a, const std::complex<float>* b, float* out, std::size_t n) noexcept
    {
        const auto* u = reinterpret_cast<const float*> (a);
        const auto* v = reinterpret_cast<const float*> (b);
        for (std::size_t k = 0; k < n; ++k)
        {
            const float re = u[2 * k] + v[2 * k];
            const float im = u[2 * k + 1] + v[2 * k + 1];
            out[k] = std::sqrt (re * re + im * im);
        }
    }

    void amplitudeToDecibelsBaseline (const float* in, float* out, int n, float floorDecibels) noexcept
    {
        DecibelMaths::amplitudeToDecibels (in, out, n, floorDecibels);
    }

    void decibelsToAmplitudeBaseline (const float* in, float* out, int n) noexcept { DecibelMaths::decibelsToAmplitude (in, out, n); }

    // Adds l times the conjugate of r, and the power of both, for bins k to end - 1 onto the sums
    // passed in, which lets a vector loop hand over its partial sums. For l = 1 + 2i and r = 3 +
    // 4i it adds xyRe = 3 + 8 = 11, xyIm = 6 - 4 = 2, xx = 5 and yy = 25. With k at or past end
    // the sums come back unchanged.
    CrossSums crossSumsPortable (const float* l, const float* r, std::size_t k, std::size_t end, CrossSums sums) noexcept
    {
        for (; k < end; ++k)
        {
            const float lre = l[2 * k], lim = l[2 * k + 1], rre = r[2 * k], rim = r[2 * k + 1];
            sums.xyRe += lre * rre + lim * rim;
            sums.xyIm += lim * rre - lre * rim;
            sums.xx += lre * lre + lim * lim;
            sums.yy += rre * rre + rim * rim;
        }
        return sums;
    }

#if ! ZUVO_KERNELS_X86
    CrossSums crossSumsBaseline (const std::complex<float>* l, const std::complex<float>* r, std::size_t first, std::size_t end) noexcept
    {
        return crossSumsPortable (reinterpret_cast<const float*> (l), reinterpret_cast<const float*> (r), first, end, {});
    }
#endif

    void multiplyPortable (const float* a, const float* b, float* out, std::size_t n) noexcept
    {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = a[i] * b[i];
    }

    // memcpy requires that the two blocks do not overlap.
    void copyBaseline (const float* in, float* out, std::size_t n) noexcept { std::memcpy (out, in, n * sizeof (float)); }

    /** interleavePair (windowPair when Window) from sample `first` on, adding to the energies given. */
    template <bool Window>
    PairEnergies interleavePairFrom (const float* a, const float* b, const float* window, std::complex<float>* out, std::size_t first,
                                     std::size_t n, PairEnergies energies) noexcept
    {
        for (std::size_t i = first; i < n; ++i)
        {
            // Window is a compile-time constant, so the plain variant does not touch window, which
            // its callers pass as null.
            const float x = Window ? a[i] * window[i] : a[i];
            const float y = Window ? b[i] * window[i] : b[i];
            // The first frame becomes the real part and the second the imaginary part, so one
            // complex transform can serve both; splitPairBins separates the spectra afterwards.
            // The energies below are those of the values stored, after any window.
            out[i] = { x, y };
            energies.a += x * x;
            energies.b += y * y;
        }
        return energies;
    }

    /** splitPairSpectra for bins first .. end - 1. */
    void splitPairBins (const std::complex<float>* z, std::complex<float>* spectrumA, std::complex<float>* spectrumB, std::size_t first,
                        std::size_t end, std::size_t n) noexcept
    {
        // With z the transform of a + ib for real a and b, A[k] = (z[k] + conj z[n - k]) / 2 and
        // B[k] = (z[k] - conj z[n - k]) / 2i. For n = 4, a = {1, 0, 0, 0} and b = {0, 1, 0, 0},
        // z[1] is 2 and z[3] is 0, which gives A[1] = 1 and B[1] = -i.
        for (std::size_t k = first; k < end; ++k)
        {
            const auto p = z[k];
            // Bin 0 is its own mirror; n - 0 would index one past the last bin.
            const auto q = z[k == 0 ? 0 : n - k];
            spectrumA[k] = { 0.5f * (p.real() + q.real()), 0.5f * (p.imag() - q.imag()) };
            spectrumB[k] = { 0.5f * (p.imag() + q.imag()), 0.5f * (q.real() - p.real()) };
        }
    }

#if ! ZUVO_KERNELS_X86
    PairEnergies interleavePairPortable (const float* a, const float* b, std::complex<float>* out, std::size_t n) noexcept
    {
        return interleavePairFrom<false> (a, b, nullptr, out, 0, n, {});
    }

    PairEnergies windowPairPortable (const float* a, const float* b, const float* window, std::complex<float>* out, std::size_t n) noexcept
    {
        return interleavePairFrom<true> (a, b, window, out, 0, n, {});
    }

    void splitPairSpectraPortable (const std::complex<float>* z, std::complex<float>* spectrumA, std::complex<float>* spectrumB,
                                   std::size_t n) noexcept
    {
        // Bins 0 to n / 2 describe a real signal completely, so each output needs room for n / 2 +
        // 1 bins.
        splitPairBins (z, spectrumA, spectrumB, 0, n / 2 + 1, n);
    }

    void slidingDotPortable (const float* coefficients, std::size_t stride, std::size_t taps, const float* values, float* out,
                             std::size_t n) noexcept
    {
        // Output i is the sum over p of coefficients[p * stride + i] * values[i + p]: each output
        // has its own set of taps, stored one row per tap. With stride 8 and two taps, out[3] =
        // c[3] * v[3] + c[11] * v[4]. The values must reach index n + taps - 2.
        for (std::size_t i = 0; i < n; ++i)
            out[i] = 0.0f;
        for (std::size_t p = 0; p < taps; ++p)
            for (std::size_t i = 0; i < n; ++i)
                out[i] += coefficients[p * stride + i] * values[i + p];
    }
#endif


    bool isFinite (float x) noexcept
    {
        // An exponent field of all ones means infinity or NaN. Testing the bits keeps the answer
        // right even if the compiler is told to assume finite arithmetic.
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return (bits & 0x7f800000u) != 0x7f800000u;
    }

    /** Adds n samples to the figures (squares into lanes[i mod 4]) and, when Window, writes the
        windowed samples. The tail of the vector versions and the whole of the portable ones. */
    template <bool Window>
    FrameStatistics measurePortable (const float* x, const float* window, float* out, std::size_t n, FrameStatistics s,
                                     float* lanes) noexcept
    {
        // The squares are summed in a pass of their own before the last loop writes out, so out
        // may be the same block as x.
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4)
            for (std::size_t lane = 0; lane < 4; ++lane)
                lanes[lane] += x[i + lane] * x[i + lane];
        // Samples after the last full group of four go into lane 0. With n = 6, samples 0 to 3
        // fill lanes 0 to 3, and samples 4 and 5 both join lane 0.
        for (; i < n; ++i)
            lanes[0] += x[i] * x[i];
        for (i = 0; i < n; ++i)
        {
            s.allFinite = s.allFinite && isFinite (x[i]);
            // The figures describe x before windowing. A comparison with NaN is false, so a NaN
            // leaves the peak alone and shows up in allFinite instead.
            s.peak = std::max (s.peak, std::abs (x[i]));
            if constexpr (Window)
                out[i] = x[i] * window[i];
        }
        return s;
    }

#if ! ZUVO_KERNELS_X86
    template <bool Window>
    FrameStatistics measureBaseline (const float* x, const float* window, float* out, std::size_t n) noexcept
    {
        float lanes[4] = {};
        auto s = measurePortable<Window> (x, window, out, n, {}, lanes);
        // The lanes are added in the same pairwise order as in finishMeasure, so the figures are
        // put together alike in both.
        s.sumOfSquares = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
        return s;
    }

    FrameStatistics frameStatisticsPortable (const float* x, std::size_t n) noexcept { return measureBaseline<false> (x, nullptr, nullptr, n); }

    FrameStatistics windowAndMeasureBaseline (const float* x, const float* window, float* out, std::size_t n) noexcept
    {
        return measureBaseline<true> (x, window, out, n);
    }

    // Band i is the dot product of its run of weights with the magnitudes from startBins[i] on.
    // Lengths must be multiples of 8, and the magnitudes must be readable for the whole padded
    // run: start bin 5 with padded length 16 reads bins 5 to 20. A length of 0 gives 0.
    void projectPortable (const WeightRuns& runs, const float* magnitudes, float* bands) noexcept
    {
        for (std::size_t i = 0; i < runs.numBands; ++i)
        {
            const float* w = runs.weights + runs.offsets[i];
            const float* m = magnitudes + runs.startBins[i];
            float p[8] = {};
            for (std::uint32_t k = 0; k < runs.paddedLengths[i]; k += 8)
                for (int lane = 0; lane < 8; ++lane)
                    p[lane] += w[k + lane] * m[k + lane];
            // Eight separate sums, added in this order, mirror the lanes of the vector versions
            // and the way combineEight adds them.
            bands[i] = ((p[0] + p[4]) + (p[2] + p[6])) + ((p[1] + p[5]) + (p[3] + p[7]));
        }
    }

#endif

#if ZUVO_KERNELS_X86
    //==============================================================================
    // SSE2

    void magnitudesSse2 (const std::complex<float>* x, float* out, std::size_t n) noexcept
    {
        const auto* v = reinterpret_cast<const float*> (x);
        std::size_t k = 0;
        for (; k + 4 <= n; k += 4)
        {
            const __m128 a = _mm_loadu_ps (v + 2 * k);     // r0 i0 r1 i1
            const __m128 b = _mm_loadu_ps (v + 2 * k + 4); // r2 i2 r3 i3
            const __m128 sa = _mm_mul_ps (a, a), sb = _mm_mul_ps (b, b);
            // Picks the even elements of both registers, giving r0 to r3 squared in bin order; the
            // next line picks the odd ones, the squared imaginary parts.
            const __m128 re = _mm_shuffle_ps (sa, sb, _MM_SHUFFLE (2, 0, 2, 0));
            const __m128 im = _mm_shuffle_ps (sa, sb, _MM_SHUFFLE (3, 1, 3, 1));
            _mm_storeu_ps (out + k, _mm_sqrt_ps (_mm_add_ps (re, im)));
        }
        // At most three bins remain here; with none left the plain loop does nothing.
        magnitudesPortable (x + k, out + k, n - k);
    }

    void magnitudesOfSumSse2 (const std::complex<float>* a, const std::complex<float>* b, float* out, std::size_t n) noexcept
    {
        const auto* u = reinterpret_cast<const float*> (a);
        const auto* v = reinterpret_cast<const float*> (b);
        std::size_t k = 0;
        for (; k + 4 <= n; k += 4)
        {
            // The spectra are added while still interleaved, so the squaring and shuffling after
            // it match magnitudesSse2.
            const __m128 s0 = _mm_add_ps (_mm_loadu_ps (u + 2 * k), _mm_loadu_ps (v + 2 * k));
            const __m128 s1 = _mm_add_ps (_mm_loadu_ps (u + 2 * k + 4), _mm_loadu_ps (v + 2 * k + 4));
            const __m128 q0 = _mm_mul_ps (s0, s0), q1 = _mm_mul_ps (s1, s1);
            const __m128 re = _mm_shuffle_ps (q0, q1, _MM_SHUFFLE (2, 0, 2, 0));
            const __m128 im = _mm_shuffle_ps (q0, q1, _MM_SHUFFLE (3, 1, 3, 1));
            _mm_storeu_ps (out + k, _mm_sqrt_ps (_mm_add_ps (re, im)));
        }
        magnitudesOfSumPortable (a + k, b + k, out + k, n - k);
    }

    /** ((p0 + p4) + (p2 + p6)) + ((p1 + p5) + (p3 + p7)) of lanes p0..3 in lo and p4..7 in hi. */
    inline float combineEight (__m128 lo, __m128 hi) noexcept
    {
        const __m128 q = _mm_add_ps (lo, hi);                 // q0..q3 = p0+p4, p1+p5, p2+p6, p3+p7
        // movehl brings lanes 2 and 3 down onto lanes 0 and 1; the last step adds lane 1 to lane
        // 0.
        const __m128 s = _mm_add_ps (q, _mm_movehl_ps (q, q)); // q0+q2, q1+q3
        return _mm_cvtss_f32 (_mm_add_ss (s, _mm_shuffle_ps (s, s, _MM_SHUFFLE (1, 1, 1, 1))));
    }

    void projectSse2 (const WeightRuns& runs, const float* magnitudes, float* bands) noexcept
    {
        for (std::size_t i = 0; i < runs.numBands; ++i)
        {
            const float* w = runs.weights + runs.offsets[i];
            const float* m = magnitudes + runs.startBins[i];
            __m128 lo = _mm_setzero_ps(), hi = _mm_setzero_ps();
            for (std::uint32_t k = 0; k < runs.paddedLengths[i]; k += 8)
            {
                // The weights use aligned loads, so the start of each run must lie on a 16-byte
                // boundary. The magnitudes start at an arbitrary bin and need unaligned ones.
                // There is no tail loop because padded lengths are multiples of 8.
                lo = _mm_add_ps (lo, _mm_mul_ps (_mm_load_ps (w + k), _mm_loadu_ps (m + k)));
                hi = _mm_add_ps (hi, _mm_mul_ps (_mm_load_ps (w + k + 4), _mm_loadu_ps (m + k + 4)));
            }
            bands[i] = combineEight (lo, hi);
        }
    }

    void slidingDotSse2 (const float* coefficients, std::size_t stride, std::size_t taps, const float* values, float* out,
                         std::size_t n) noexcept
    {
        // Works in whole groups of eight outputs, so n has to be a multiple of 8 for the full
        // output to be written. Keeping the sums in registers across the taps avoids reloading and
        // storing out for each tap, as the plain version does.
        for (std::size_t i = 0; i + 8 <= n; i += 8)
        {
            __m128 lo = _mm_setzero_ps(), hi = _mm_setzero_ps();
            for (std::size_t p = 0; p < taps; ++p)
            {
                const float* c = coefficients + p * stride + i;
                lo = _mm_add_ps (lo, _mm_mul_ps (_mm_loadu_ps (c), _mm_loadu_ps (values + i + p)));
                hi = _mm_add_ps (hi, _mm_mul_ps (_mm_loadu_ps (c + 4), _mm_loadu_ps (values + i + p + 4)));
            }
            _mm_storeu_ps (out + i, lo);
            _mm_storeu_ps (out + i + 4, hi);
        }
    }

    /** The four cross sums from their lanes (re, im, re, im), added pairwise. */
    inline CrossSums finishCrossSums (__m128 ll, __m128 rr, __m128 lr, __m128 ls) noexcept
    {
        alignas (16) float lanes[4][4];
        _mm_store_ps (lanes[0], ll);
        _mm_store_ps (lanes[1], rr);
        _mm_store_ps (lanes[2], lr);
        _mm_store_ps (lanes[3], ls);
        CrossSums sums;
        sums.xx = (lanes[0][0] + lanes[0][1]) + (lanes[0][2] + lanes[0][3]);
        sums.yy = (lanes[1][0] + lanes[1][1]) + (lanes[1][2] + lanes[1][3]);
        sums.xyRe = (lanes[2][0] + lanes[2][1]) + (lanes[2][2] + lanes[2][3]);
        // The lanes of ls hold lre * rim at even positions and lim * rre at odd ones, so the
        // imaginary part is odd minus even. Leaving the subtraction until here keeps the loops to
        // plain additions. For l = 1 + 2i and r = 3 + 4i the lanes are 4 and 6, giving 2.
        sums.xyIm = (lanes[3][1] + lanes[3][3]) - (lanes[3][0] + lanes[3][2]);
        return sums;
    }

    /** The figures from four lanes of squares and peaks, with the samples from `done` to n
        (at x) added in plain code. */
    template <bool Window>
    FrameStatistics finishMeasure (__m128 sum, __m128 peak, bool sawNonFinite, const float* x, const float* window, float* out,
                                   std::size_t done, std::size_t n) noexcept
    {
        alignas (16) float lanes[4], peaks[4];
        _mm_store_ps (lanes, sum);
        _mm_store_ps (peaks, peak);
        FrameStatistics s;
        s.allFinite = ! sawNonFinite;
        s.peak = std::max (std::max (peaks[0], peaks[1]), std::max (peaks[2], peaks[3]));
        // Here x already points at the first sample left over, while window and out still point at
        // the start of their blocks and are moved on by done. Without Window they are null and
        // stay so.
        s = measurePortable<Window> (x, Window ? window + done : nullptr, Window ? out + done : nullptr, n - done, s, lanes);
        // Has to follow measurePortable, which adds the leftover squares into lanes.
        s.sumOfSquares = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
        return s;
    }

    CrossSums crossSumsSse2 (const std::complex<float>* left, const std::complex<float>* right, std::size_t first, std::size_t end) noexcept
    {
        const auto* l = reinterpret_cast<const float*> (left);
        const auto* r = reinterpret_cast<const float*> (right);
        std::size_t k = first;
        // Two bins per step: lanes hold (re, im, re, im).
        __m128 ll = _mm_setzero_ps(), rr = _mm_setzero_ps(), lr = _mm_setzero_ps(), ls = _mm_setzero_ps();
        // The range may start at an odd bin because the loads are unaligned. A single bin left
        // over goes to the plain loop, which continues from the finished vector sums.
        for (; k + 2 <= end; k += 2)
        {
            const __m128 a = _mm_loadu_ps (l + 2 * k);
            const __m128 b = _mm_loadu_ps (r + 2 * k);
            const __m128 swapped = _mm_shuffle_ps (b, b, _MM_SHUFFLE (2, 3, 0, 1)); // (im, re, im, re)
            ll = _mm_add_ps (ll, _mm_mul_ps (a, a));
            rr = _mm_add_ps (rr, _mm_mul_ps (b, b));
            lr = _mm_add_ps (lr, _mm_mul_ps (a, b));
            ls = _mm_add_ps (ls, _mm_mul_ps (a, swapped)); // (lr ri, li rr, ...)
        }
        return crossSumsPortable (l, r, k, end, finishCrossSums (ll, rr, lr, ls));
    }

    template <bool Window>
    FrameStatistics measureSse2 (const float* x, const float* window, float* out, std::size_t n) noexcept
    {
        // A lane is infinite or NaN exactly when its exponent bits equal this mask. The hits are
        // gathered with OR in the loop and examined once at the end, so the loop has no branch on
        // the data.
        const __m128i exponentMask = _mm_set1_epi32 (0x7f800000);
        const __m128 magnitudeMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        __m128 sum = _mm_setzero_ps(), peak = _mm_setzero_ps();
        __m128i nonFinite = _mm_setzero_si128();
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const __m128 v = _mm_loadu_ps (x + i);
            const __m128i exponent = _mm_and_si128 (_mm_castps_si128 (v), exponentMask);
            nonFinite = _mm_or_si128 (nonFinite, _mm_cmpeq_epi32 (exponent, exponentMask));
            sum = _mm_add_ps (sum, _mm_mul_ps (v, v));
            // When an operand is NaN this instruction returns its second operand, so a lane's peak
            // can restart after a NaN. The peak is therefore meaningful only when allFinite is
            // true.
            peak = _mm_max_ps (peak, _mm_and_ps (v, magnitudeMask));
            if constexpr (Window)
                _mm_storeu_ps (out + i, _mm_mul_ps (v, _mm_loadu_ps (window + i)));
        }

        return finishMeasure<Window> (sum, peak, _mm_movemask_epi8 (nonFinite) != 0, x + i, window, out, i, n);
    }

    FrameStatistics frameStatisticsSse2 (const float* x, std::size_t n) noexcept { return measureSse2<false> (x, nullptr, nullptr, n); }

    FrameStatistics windowAndMeasureSse2 (const float* x, const float* window, float* out, std::size_t n) noexcept
    {
        return measureSse2<true> (x, window, out, n);
    }

    // Adds the lanes pairwise. The AVX2 pair kernels call it too, after folding eight lanes to
    // four.
    float sumOfLanes (__m128 v) noexcept
    {
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, v);
        return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    }

    template <bool Window>
    PairEnergies interleaveSse2 (const float* a, const float* b, const float* window, std::complex<float>* out, std::size_t n) noexcept
    {
        auto* o = reinterpret_cast<float*> (out);
        __m128 energyA = _mm_setzero_ps(), energyB = _mm_setzero_ps();
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4)
        {
            __m128 x = _mm_loadu_ps (a + i);
            __m128 y = _mm_loadu_ps (b + i);
            if constexpr (Window)
            {
                // The same windowed values feed both the energies and the output, so the energies
                // are those of the frames as stored.
                const __m128 w = _mm_loadu_ps (window + i);
                x = _mm_mul_ps (x, w);
                y = _mm_mul_ps (y, w);
            }
            energyA = _mm_add_ps (energyA, _mm_mul_ps (x, x));
            energyB = _mm_add_ps (energyB, _mm_mul_ps (y, y));
            // Unpacking gives x0 y0 x1 y1 and then x2 y2 x3 y3, the layout of four complex values.
            // Four input samples fill eight floats, hence the offset 2 * i.
            _mm_storeu_ps (o + 2 * i, _mm_unpacklo_ps (x, y));
            _mm_storeu_ps (o + 2 * i + 4, _mm_unpackhi_ps (x, y));
        }
        // The lane sums become the starting energies for the last samples, at most three.
        return interleavePairFrom<Window> (a, b, window, out, i, n, { sumOfLanes (energyA), sumOfLanes (energyB) });
    }

    PairEnergies interleavePairSse2 (const float* a, const float* b, std::complex<float>* out, std::size_t n) noexcept
    {
        return interleaveSse2<false> (a, b, nullptr, out, n);
    }

    PairEnergies windowPairSse2 (const float* a, const float* b, const float* window, std::complex<float>* out, std::size_t n) noexcept
    {
        return interleaveSse2<true> (a, b, window, out, n);
    }

    void splitPairSpectraSse2 (const std::complex<float>* z, std::complex<float>* spectrumA, std::complex<float>* spectrumB,
                               std::size_t n) noexcept
    {
        const auto* v = reinterpret_cast<const float*> (z);
        auto* a = reinterpret_cast<float*> (spectrumA);
        auto* b = reinterpret_cast<float*> (spectrumB);
        // _mm_set_epi32 lists the highest lane first, so the set bits land in lanes 0 and 2, the
        // real parts. The factors two lines down follow the same rule: +0.5 falls on the real
        // lanes and -0.5 on the imaginary ones.
        const __m128 realLanes = _mm_castsi128_ps (_mm_set_epi32 (0, -1, 0, -1));
        const __m128 half = _mm_set1_ps (0.5f);
        const __m128 halfAndMinusHalf = _mm_set_ps (-0.5f, 0.5f, -0.5f, 0.5f);

        // Bin 0 mirrors onto itself, which does not fit the descending pattern of the loop below,
        // so the plain code takes it.
        splitPairBins (z, spectrumA, spectrumB, 0, 1, n);
        std::size_t k = 1;
        // Two bins per step: p = z[k], z[k + 1] and q = z[n - k], z[n - k - 1].
        for (; k + 1 <= n / 2; k += 2)
        {
            const __m128 p = _mm_loadu_ps (v + 2 * k);
            // Loads z[n - k - 1] and z[n - k] in memory order; the shuffle then swaps the two so
            // that each lines up with its partner in p. For n = 16 and k = 1 it loads bins 14 and
            // 15 and pairs 15 with 1 and 14 with 2.
            const __m128 mirrored = _mm_loadu_ps (v + 2 * (n - k - 1));
            const __m128 q = _mm_shuffle_ps (mirrored, mirrored, _MM_SHUFFLE (1, 0, 3, 2));
            const __m128 sum = _mm_add_ps (p, q);
            const __m128 difference = _mm_sub_ps (p, q);
            // a = (sum re, difference im) / 2; b = (sum im, -difference re) / 2.
            _mm_storeu_ps (a + 2 * k, _mm_mul_ps (half, _mm_or_ps (_mm_and_ps (realLanes, sum), _mm_andnot_ps (realLanes, difference))));
            // Holds (difference re, sum im). Swapping within each bin gives (sum im, difference
            // re), and the signed halves negate the second part.
            const __m128 t = _mm_or_ps (_mm_and_ps (realLanes, difference), _mm_andnot_ps (realLanes, sum));
            _mm_storeu_ps (b + 2 * k, _mm_mul_ps (halfAndMinusHalf, _mm_shuffle_ps (t, t, _MM_SHUFFLE (2, 3, 0, 1))));
        }
        // Takes the last bin when n / 2 is odd. For n = 16 the loop covers bins 1 to 8 and leaves
        // nothing; for n = 2 bin 1 is done here.
        splitPairBins (z, spectrumA, spectrumB, k, n / 2 + 1, n);
    }

    //==============================================================================
    // AVX2 with FMA

    #define ZUVO_AVX2 __attribute__ ((target ("avx2,fma")))

    // The target attribute compiles this function for AVX2 and FMA while the rest of the file
    // keeps the build's own settings. Functions marked this way must be reached only after the
    // processor check, which is why they are entered through avx2Table.
    ZUVO_AVX2 inline __m256 squaredMagnitudes8 (__m256 a, __m256 b) noexcept
    {
        // a = r0 i0 .. r3 i3, b = r4 i4 .. r7 i7; hadd leaves the pairs in the order 0 1 4 5 2 3 6 7.
        const __m256 h = _mm256_hadd_ps (_mm256_mul_ps (a, a), _mm256_mul_ps (b, b));
        // Moves whole pairs: taking the 64-bit pieces in the order 0, 2, 1, 3 turns 0 1 4 5 2 3 6
        // 7 into bin order.
        return _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (h), _MM_SHUFFLE (3, 1, 2, 0)));
    }

    ZUVO_AVX2 void magnitudesAvx2 (const std::complex<float>* x, float* out, std::size_t n) noexcept
    {
        const auto* v = reinterpret_cast<const float*> (x);
        std::size_t k = 0;
        for (; k + 8 <= n; k += 8)
            _mm256_storeu_ps (out + k, _mm256_sqrt_ps (squaredMagnitudes8 (_mm256_loadu_ps (v + 2 * k), _mm256_loadu_ps (v + 2 * k + 8))));
        // Up to seven bins remain. With n = 23, sixteen are done here, four in the SSE2 loop and
        // three in the plain one.
        magnitudesSse2 (x + k, out + k, n - k);
    }

    ZUVO_AVX2 void magnitudesOfSumAvx2 (const std::complex<float>* a, const std::complex<float>* b, float* out, std::size_t n) noexcept
    {
        const auto* u = reinterpret_cast<const float*> (a);
        const auto* v = reinterpret_cast<const float*> (b);
        std::size_t k = 0;
        for (; k + 8 <= n; k += 8)
        {
            const __m256 s0 = _mm256_add_ps (_mm256_loadu_ps (u + 2 * k), _mm256_loadu_ps (v + 2 * k));
            const __m256 s1 = _mm256_add_ps (_mm256_loadu_ps (u + 2 * k + 8), _mm256_loadu_ps (v + 2 * k + 8));
            // The sums s0 and s1 are still interleaved complex values, as squaredMagnitudes8
            // expects.
            _mm256_storeu_ps (out + k, _mm256_sqrt_ps (squaredMagnitudes8 (s0, s1)));
        }
        magnitudesOfSumSse2 (a + k, b + k, out + k, n - k);
    }

    ZUVO_AVX2 inline float dotAvx2 (const float* w, const float* m, std::uint32_t n) noexcept
    {
        __m256 a = _mm256_setzero_ps();
        // No tail loop: n is a padded length and must be a multiple of 8. An n of 0 returns 0.
        for (std::uint32_t k = 0; k < n; k += 8)
            a = _mm256_fmadd_ps (_mm256_loadu_ps (w + k), _mm256_loadu_ps (m + k), a);
        return combineEight (_mm256_castps256_ps128 (a), _mm256_extractf128_ps (a, 1));
    }

    ZUVO_AVX2 void stereoMagnitudesAvx2 (const std::complex<float>* left, const std::complex<float>* right, float* ml, float* mr,
                                         float* ms, std::size_t n) noexcept
    {
        const auto* u = reinterpret_cast<const float*> (left);
        const auto* v = reinterpret_cast<const float*> (right);
        std::size_t k = 0;
        for (; k + 8 <= n; k += 8)
        {
            // Loading both spectra once for three outputs saves the second read that separate
            // calls for the channels and their sum would need.
            const __m256 l0 = _mm256_loadu_ps (u + 2 * k), l1 = _mm256_loadu_ps (u + 2 * k + 8);
            const __m256 r0 = _mm256_loadu_ps (v + 2 * k), r1 = _mm256_loadu_ps (v + 2 * k + 8);
            _mm256_storeu_ps (ml + k, _mm256_sqrt_ps (squaredMagnitudes8 (l0, l1)));
            _mm256_storeu_ps (mr + k, _mm256_sqrt_ps (squaredMagnitudes8 (r0, r1)));
            _mm256_storeu_ps (ms + k, _mm256_sqrt_ps (squaredMagnitudes8 (_mm256_add_ps (l0, r0), _mm256_add_ps (l1, r1))));
        }
        // The three tails take the same bins from k on, so the outputs stay aligned with each
        // other bin by bin.
        magnitudesSse2 (left + k, ml + k, n - k);
        magnitudesSse2 (right + k, mr + k, n - k);
        magnitudesOfSumSse2 (left + k, right + k, ms + k, n - k);
    }

    ZUVO_AVX2 void multiplyAvx2 (const float* a, const float* b, float* out, std::size_t n) noexcept
    {
        // Eight products are computed before they are stored, so out may be the same block as a or
        // b.
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8)
            _mm256_storeu_ps (out + i, _mm256_mul_ps (_mm256_loadu_ps (a + i), _mm256_loadu_ps (b + i)));
        multiplyPortable (a + i, b + i, out + i, n - i);
    }

    ZUVO_AVX2 void copyAvx2 (const float* in, float* out, std::size_t n) noexcept
    {
        std::size_t i = 0;
        for (; i + 16 <= n; i += 16)
        {
            const __m256 a = _mm256_loadu_ps (in + i), b = _mm256_loadu_ps (in + i + 8);
            _mm256_storeu_ps (out + i, a);
            _mm256_storeu_ps (out + i + 8, b);
        }
        // The remainder, at most fifteen floats, goes through memcpy, so the blocks must not
        // overlap here either.
        copyBaseline (in + i, out + i, n - i);
    }

    // The body matches the baseline version; what differs is the target attribute. Where the
    // compiler inlines the DecibelMaths loop here, it can build that loop with AVX2 and FMA.
    ZUVO_AVX2 void amplitudeToDecibelsAvx2 (const float* in, float* out, int n, float floorDecibels) noexcept
    {
        DecibelMaths::amplitudeToDecibels (in, out, n, floorDecibels);
    }

    ZUVO_AVX2 void decibelsToAmplitudeAvx2 (const float* in, float* out, int n) noexcept { DecibelMaths::decibelsToAmplitude (in, out, n); }

    /** The four lanes of (x + y) folded: lane j + lane j + 4. */
    ZUVO_AVX2 inline __m128 foldAvx2 (__m256 x, __m256 y) noexcept
    {
        const __m256 s = _mm256_add_ps (x, y);
        return _mm_add_ps (_mm256_castps256_ps128 (s), _mm256_extractf128_ps (s, 1));
    }

    ZUVO_AVX2 CrossSums crossSumsAvx2 (const std::complex<float>* left, const std::complex<float>* right, std::size_t first, std::size_t end) noexcept
    {
        const auto* l = reinterpret_cast<const float*> (left);
        const auto* r = reinterpret_cast<const float*> (right);
        std::size_t k = first;
        // Four bins per register (re, im, ...), two registers per step, each with its own sums so
        // that no single chain of additions sets the pace.
        __m256 ll[2] = { _mm256_setzero_ps(), _mm256_setzero_ps() }, rr[2] = { _mm256_setzero_ps(), _mm256_setzero_ps() };
        __m256 lr[2] = { _mm256_setzero_ps(), _mm256_setzero_ps() }, ls[2] = { _mm256_setzero_ps(), _mm256_setzero_ps() };
        for (; k + 8 <= end; k += 8)
        {
            for (int h = 0; h < 2; ++h)
            {
                // The index h picks the register: 8 * h floats is four bins, so one step covers
                // bins k to k + 7.
                const __m256 a = _mm256_loadu_ps (l + 2 * k + 8 * h);
                const __m256 b = _mm256_loadu_ps (r + 2 * k + 8 * h);
                // Swaps the real and imaginary parts within each bin, so the products with a are
                // lre * rim and lim * rre.
                const __m256 swapped = _mm256_permute_ps (b, _MM_SHUFFLE (2, 3, 0, 1));
                ll[h] = _mm256_fmadd_ps (a, a, ll[h]);
                rr[h] = _mm256_fmadd_ps (b, b, rr[h]);
                lr[h] = _mm256_fmadd_ps (a, b, lr[h]);
                ls[h] = _mm256_fmadd_ps (a, swapped, ls[h]);
            }
        }
        // Folding adds lanes four apart, which leaves even lanes on even positions, so
        // finishCrossSums can still tell the two kinds of product in ls apart. Up to seven
        // remaining bins are then added in plain code.
        return crossSumsPortable (l, r, k, end, finishCrossSums (foldAvx2 (ll[0], ll[1]), foldAvx2 (rr[0], rr[1]),
                                                                 foldAvx2 (lr[0], lr[1]), foldAvx2 (ls[0], ls[1])));
    }

    /** stereoMagnitudesAvx2 over bins first .. end - 1 with crossSumsAvx2 of the same bins from
        the same loads, summed exactly as crossSumsAvx2 sums them. */
    ZUVO_AVX2 CrossSums stereoPieceAvx2 (const std::complex<float>* left, const std::complex<float>* right, float* ml, float* mr, float* ms,
                                         std::size_t first, std::size_t end) noexcept
    {
        const auto* u = reinterpret_cast<const float*> (left);
        const auto* v = reinterpret_cast<const float*> (right);
        __m256 ll[2] = { _mm256_setzero_ps(), _mm256_setzero_ps() }, rr[2] = { _mm256_setzero_ps(), _mm256_setzero_ps() };
        __m256 lr[2] = { _mm256_setzero_ps(), _mm256_setzero_ps() }, ls[2] = { _mm256_setzero_ps(), _mm256_setzero_ps() };
        std::size_t k = first;
        for (; k + 8 <= end; k += 8)
        {
            // The magnitudes are written at the absolute bin k, so callers pass the unshifted
            // pointers together with first and end.
            const __m256 l[2] = { _mm256_loadu_ps (u + 2 * k), _mm256_loadu_ps (u + 2 * k + 8) };
            const __m256 r[2] = { _mm256_loadu_ps (v + 2 * k), _mm256_loadu_ps (v + 2 * k + 8) };
            _mm256_storeu_ps (ml + k, _mm256_sqrt_ps (squaredMagnitudes8 (l[0], l[1])));
            _mm256_storeu_ps (mr + k, _mm256_sqrt_ps (squaredMagnitudes8 (r[0], r[1])));
            _mm256_storeu_ps (ms + k, _mm256_sqrt_ps (squaredMagnitudes8 (_mm256_add_ps (l[0], r[0]), _mm256_add_ps (l[1], r[1]))));
            for (int h = 0; h < 2; ++h)
            {
                const __m256 swapped = _mm256_permute_ps (r[h], _MM_SHUFFLE (2, 3, 0, 1));
                ll[h] = _mm256_fmadd_ps (l[h], l[h], ll[h]);
                rr[h] = _mm256_fmadd_ps (r[h], r[h], rr[h]);
                lr[h] = _mm256_fmadd_ps (l[h], r[h], lr[h]);
                ls[h] = _mm256_fmadd_ps (l[h], swapped, ls[h]);
            }
        }
        // The tail splits as it does in the separate kernels: magnitudes through the SSE2
        // versions, cross sums through the plain loop.
        magnitudesSse2 (left + k, ml + k, end - k);
        magnitudesSse2 (right + k, mr + k, end - k);
        magnitudesOfSumSse2 (left + k, right + k, ms + k, end - k);
        return crossSumsPortable (u, v, k, end, finishCrossSums (foldAvx2 (ll[0], ll[1]), foldAvx2 (rr[0], rr[1]),
                                                                 foldAvx2 (lr[0], lr[1]), foldAvx2 (ls[0], ls[1])));
    }

    ZUVO_AVX2 void stereoMagnitudesAndCrossSumsAvx2 (const std::complex<float>* l, const std::complex<float>* r, float* ml, float* mr,
                                                     float* ms, std::size_t n, const std::size_t* cuts, std::size_t numCuts,
                                                     CrossSums* sums) noexcept
    {
        std::size_t done = 0;
        for (std::size_t c = 0; c + 1 < numCuts; ++c)
        {
            // Cuts beyond n or out of order are pulled into range, so pieces do not overlap and a
            // reversed pair becomes an empty piece with zero sums. With n = 100 and cuts 4, 20,
            // 200, bins 0 to 3 get magnitudes alone, piece 0 is bins 4 to 19 and piece 1 is bins
            // 20 to 99. The array sums needs numCuts - 1 entries.
            const auto first = std::clamp (cuts[c], done, n);
            const auto end = std::clamp (cuts[c + 1], first, n);
            // Bins between pieces still need their magnitudes. This call takes shifted pointers,
            // because stereoMagnitudesAvx2 counts from 0, unlike stereoPieceAvx2 on the next line.
            stereoMagnitudesAvx2 (l + done, r + done, ml + done, mr + done, ms + done, first - done);
            sums[c] = stereoPieceAvx2 (l, r, ml, mr, ms, first, end);
            done = end;
        }
        // Covers the bins after the last piece, or the whole spectrum when there are fewer than
        // two cuts.
        stereoMagnitudesAvx2 (l + done, r + done, ml + done, mr + done, ms + done, n - done);
    }

    /** B bands at a time for R rows: B x R independent chains of multiply-adds (each band's sum is
        one chain, so a single chain would keep the units waiting), one load of each weight for
        all rows. Every band sums exactly as dotAvx2 does. */
    template <int R, int B>
    ZUVO_AVX2 void projectRowsAvx2 (const WeightRuns& runs, const float* const* magnitudes, float* const* bands) noexcept
    {
        std::size_t i = 0;
        for (; i + B <= runs.numBands; i += B)
        {
            const float* w[B];
            std::int32_t start[B];
            std::uint32_t n[B];
            // Starts at the largest value so that the first band's length replaces it; common ends
            // as the shortest of the B runs, the part the bands can share.
            std::uint32_t common = ~0u;
            for (int b = 0; b < B; ++b)
            {
                w[b] = runs.weights + runs.offsets[i + (std::size_t) b];
                start[b] = runs.startBins[i + (std::size_t) b];
                n[b] = runs.paddedLengths[i + (std::size_t) b];
                common = std::min (common, n[b]);
            }

            // One running sum per band and row. Four bands by three rows make twelve registers,
            // which with the loaded weights still fit the sixteen that x86-64 offers.
            __m256 a[B][R];
            for (int b = 0; b < B; ++b)
                for (int r = 0; r < R; ++r)
                    a[b][r] = _mm256_setzero_ps();

            // Continues past this loop as the point where the longer runs resume. With lengths 16,
            // 16, 24 and 24, common is 16 and the last two bands do their final eight products in
            // the loop after it.
            std::uint32_t k = 0;
            for (; k < common; k += 8)
                for (int b = 0; b < B; ++b)
                {
                    const __m256 x = _mm256_loadu_ps (w[b] + k);
                    for (int r = 0; r < R; ++r)
                        a[b][r] = _mm256_fmadd_ps (x, _mm256_loadu_ps (magnitudes[r] + start[b] + k), a[b][r]);
                }
            // Neighbouring bands have runs of nearly the same length; the rest is short.
            for (int b = 0; b < B; ++b)
                for (auto j = k; j < n[b]; j += 8)
                {
                    const __m256 x = _mm256_loadu_ps (w[b] + j);
                    for (int r = 0; r < R; ++r)
                        a[b][r] = _mm256_fmadd_ps (x, _mm256_loadu_ps (magnitudes[r] + start[b] + j), a[b][r]);
                }

            if constexpr (B == 4)
            {
                // The four bands' sums of one row reduced together: three horizontal additions and
                // one of the halves in place of four reductions one by one.
                for (int r = 0; r < R; ++r)
                {
                    // Two levels of horizontal addition leave, in each half, one partial sum per
                    // band in band order. Adding the halves gives band b the sum ((p0 + p1) + (p2
                    // + p3)) + ((p4 + p5) + (p6 + p7)) of its lanes, and the four totals are
                    // stored side by side at bands i to i + 3.
                    const __m256 h = _mm256_hadd_ps (_mm256_hadd_ps (a[0][r], a[1][r]), _mm256_hadd_ps (a[2][r], a[3][r]));
                    _mm_storeu_ps (bands[r] + i, _mm_add_ps (_mm256_castps256_ps128 (h), _mm256_extractf128_ps (h, 1)));
                }
            }
            else
            {
                for (int b = 0; b < B; ++b)
                    for (int r = 0; r < R; ++r)
                        bands[r][i + (std::size_t) b] = combineEight (_mm256_castps256_ps128 (a[b][r]), _mm256_extractf128_ps (a[b][r], 1));
            }
        }
        // The bands left when numBands is not a multiple of B, fewer than B of them, are projected
        // one by one.
        for (; i < runs.numBands; ++i)
            for (int r = 0; r < R; ++r)
                bands[r][i] = dotAvx2 (runs.weights + runs.offsets[i], magnitudes[r] + runs.startBins[i], runs.paddedLengths[i]);
    }

    ZUVO_AVX2 void projectAvx2 (const WeightRuns& runs, const float* magnitudes, float* bands) noexcept
    {
        // The addresses of the two parameters serve as arrays of one row.
        projectRowsAvx2<1, 4> (runs, &magnitudes, &bands);
    }

    ZUVO_AVX2 void projectManyAvx2 (const WeightRuns& runs, const float* const* magnitudes, float* const* bands, std::size_t rows) noexcept
    {
        // Takes the rows in threes and then the one or two left: five rows run as three and two.
        // The count is unsigned, so testing rows >= 3 before subtracting keeps it from wrapping,
        // and zero rows do nothing.
        for (; rows >= 3; rows -= 3, magnitudes += 3, bands += 3)
            projectRowsAvx2<3, 4> (runs, magnitudes, bands);
        if (rows == 2)
            projectRowsAvx2<2, 4> (runs, magnitudes, bands);
        else if (rows == 1)
            projectAvx2 (runs, magnitudes[0], bands[0]);
    }

    /** Eight samples at i into one sum of squares, the peak and the finiteness check. */
    template <bool Window>
    ZUVO_AVX2 inline void measureStepAvx2 (const float* x, const float* window, float* out, std::size_t i, __m256& sum, __m256& peak,
                                           __m256i& nonFinite) noexcept
    {
        const __m256i exponentMask = _mm256_set1_epi32 (0x7f800000);
        const __m256 magnitudeMask = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
        const __m256 v = _mm256_loadu_ps (x + i);
        const __m256i exponent = _mm256_and_si256 (_mm256_castps_si256 (v), exponentMask);
        nonFinite = _mm256_or_si256 (nonFinite, _mm256_cmpeq_epi32 (exponent, exponentMask));
        // Squares and peak come from v as loaded; the window affects the stored output alone.
        sum = _mm256_fmadd_ps (v, v, sum);
        peak = _mm256_max_ps (peak, _mm256_and_ps (v, magnitudeMask));
        if constexpr (Window)
            _mm256_storeu_ps (out + i, _mm256_mul_ps (v, _mm256_loadu_ps (window + i)));
    }

    ZUVO_AVX2 void slidingDotAvx2 (const float* coefficients, std::size_t stride, std::size_t taps, const float* values, float* out,
                                   std::size_t n) noexcept
    {
        std::size_t i = 0;
        // Four outputs' registers at a time, so that four chains of multiply-adds run side by side.
        for (; i + 32 <= n; i += 32)
        {
            __m256 a = _mm256_setzero_ps(), b = _mm256_setzero_ps(), c = _mm256_setzero_ps(), d = _mm256_setzero_ps();
            for (std::size_t p = 0; p < taps; ++p)
            {
                // One row of coefficients per tap, with the values shifted by one sample for each
                // tap, as in the plain version.
                const float* row = coefficients + p * stride + i;
                const float* v = values + i + p;
                a = _mm256_fmadd_ps (_mm256_loadu_ps (row), _mm256_loadu_ps (v), a);
                b = _mm256_fmadd_ps (_mm256_loadu_ps (row + 8), _mm256_loadu_ps (v + 8), b);
                c = _mm256_fmadd_ps (_mm256_loadu_ps (row + 16), _mm256_loadu_ps (v + 16), c);
                d = _mm256_fmadd_ps (_mm256_loadu_ps (row + 24), _mm256_loadu_ps (v + 24), d);
            }
            _mm256_storeu_ps (out + i, a);
            _mm256_storeu_ps (out + i + 8, b);
            _mm256_storeu_ps (out + i + 16, c);
            _mm256_storeu_ps (out + i + 24, d);
        }
        // Handles the remaining groups of eight. As in the SSE2 version, n must be a multiple of 8
        // for the full output to be written.
        for (; i + 8 <= n; i += 8)
        {
            __m256 a = _mm256_setzero_ps();
            for (std::size_t p = 0; p < taps; ++p)
                a = _mm256_fmadd_ps (_mm256_loadu_ps (coefficients + p * stride + i), _mm256_loadu_ps (values + i + p), a);
            _mm256_storeu_ps (out + i, a);
        }
    }

    template <bool Window>
    ZUVO_AVX2 FrameStatistics measureAvx2 (const float* x, const float* window, float* out, std::size_t n) noexcept
    {
        // Four sums of squares, so that the four-cycle latency of one chain of multiply-adds does
        // not set the pace; the peak and the finiteness check are one cycle a step.
        __m256 sum[4] = { _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps() };
        __m256 peak = _mm256_setzero_ps();
        __m256i nonFinite = _mm256_setzero_si256();
        std::size_t i = 0;
        for (; i + 32 <= n; i += 32)
            for (int j = 0; j < 4; ++j)
                measureStepAvx2<Window> (x, window, out, i + 8 * (std::size_t) j, sum[j], peak, nonFinite);
        // Leftover groups of eight go into the first sum; they still enter lane i mod 8, so the
        // fold below holds for them too.
        for (; i + 8 <= n; i += 8)
            measureStepAvx2<Window> (x, window, out, i, sum[0], peak, nonFinite);

        // Sample i sits in lane i mod 8; folding the halves leaves sample i in sum i mod 4.
        const __m256 total = _mm256_add_ps (_mm256_add_ps (sum[0], sum[1]), _mm256_add_ps (sum[2], sum[3]));
        // At this point i is a multiple of 8, so finishMeasure receives at most seven samples.
        return finishMeasure<Window> (_mm_add_ps (_mm256_castps256_ps128 (total), _mm256_extractf128_ps (total, 1)),
                                      _mm_max_ps (_mm256_castps256_ps128 (peak), _mm256_extractf128_ps (peak, 1)),
                                      _mm256_movemask_epi8 (nonFinite) != 0, x + i, window, out, i, n);
    }

    ZUVO_AVX2 FrameStatistics frameStatisticsAvx2 (const float* x, std::size_t n) noexcept
    {
        return measureAvx2<false> (x, nullptr, nullptr, n);
    }

    ZUVO_AVX2 FrameStatistics windowAndMeasureAvx2 (const float* x, const float* window, float* out, std::size_t n) noexcept
    {
        return measureAvx2<true> (x, window, out, n);
    }

    template <bool Window>
    ZUVO_AVX2 PairEnergies interleaveAvx2 (const float* a, const float* b, const float* window, std::complex<float>* out, std::size_t n) noexcept
    {
        auto* o = reinterpret_cast<float*> (out);
        __m256 energyA = _mm256_setzero_ps(), energyB = _mm256_setzero_ps();
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8)
        {
            __m256 x = _mm256_loadu_ps (a + i);
            __m256 y = _mm256_loadu_ps (b + i);
            if constexpr (Window)
            {
                const __m256 w = _mm256_loadu_ps (window + i);
                x = _mm256_mul_ps (x, w);
                y = _mm256_mul_ps (y, w);
            }
            energyA = _mm256_fmadd_ps (x, x, energyA);
            energyB = _mm256_fmadd_ps (y, y, energyB);
            // Within each half: x0 y0 x1 y1 | x4 y4 x5 y5 and x2 y2 x3 y3 | x6 y6 x7 y7.
            const __m256 low = _mm256_unpacklo_ps (x, y);
            const __m256 high = _mm256_unpackhi_ps (x, y);
            // Selector 0x20 joins the lower halves of both registers, giving the pairs 0 to 3;
            // 0x31 joins the upper halves, giving the pairs 4 to 7. Without this step the output
            // order would be 0 1 4 5 2 3 6 7.
            _mm256_storeu_ps (o + 2 * i, _mm256_permute2f128_ps (low, high, 0x20));
            _mm256_storeu_ps (o + 2 * i + 8, _mm256_permute2f128_ps (low, high, 0x31));
        }
        // Eight lanes are folded to four, then added pairwise, before the last samples join in
        // plain code.
        const PairEnergies lanes { sumOfLanes (_mm_add_ps (_mm256_castps256_ps128 (energyA), _mm256_extractf128_ps (energyA, 1))),
                                   sumOfLanes (_mm_add_ps (_mm256_castps256_ps128 (energyB), _mm256_extractf128_ps (energyB, 1))) };
        return interleavePairFrom<Window> (a, b, window, out, i, n, lanes);
    }

    ZUVO_AVX2 PairEnergies interleavePairAvx2 (const float* a, const float* b, std::complex<float>* out, std::size_t n) noexcept
    {
        return interleaveAvx2<false> (a, b, nullptr, out, n);
    }

    ZUVO_AVX2 PairEnergies windowPairAvx2 (const float* a, const float* b, const float* window, std::complex<float>* out,
                                           std::size_t n) noexcept
    {
        return interleaveAvx2<true> (a, b, window, out, n);
    }

    /** Samples i .. i + 7 of a and b windowed into the pair, their squares added to the energies. */
    ZUVO_AVX2 inline void windowPairStepAvx2 (const float* a, const float* b, const float* window, float* out, std::size_t i,
                                              __m256& energyA, __m256& energyB) noexcept
    {
        // Repeats the step of interleaveAvx2 with a window, one running sum per energy, so taking
        // the steps in ascending order adds up the energies as windowPairAvx2 does.
        const __m256 w = _mm256_loadu_ps (window + i);
        const __m256 x = _mm256_mul_ps (_mm256_loadu_ps (a + i), w);
        const __m256 y = _mm256_mul_ps (_mm256_loadu_ps (b + i), w);
        energyA = _mm256_fmadd_ps (x, x, energyA);
        energyB = _mm256_fmadd_ps (y, y, energyB);
        const __m256 low = _mm256_unpacklo_ps (x, y);
        const __m256 high = _mm256_unpackhi_ps (x, y);
        _mm256_storeu_ps (out + 2 * i, _mm256_permute2f128_ps (low, high, 0x20));
        _mm256_storeu_ps (out + 2 * i + 8, _mm256_permute2f128_ps (low, high, 0x31));
    }

    ZUVO_AVX2 FrameStatistics foldFiguresAvx2 (const __m256* sum, __m256 peak, __m256i nonFinite, const float* x, std::size_t done,
                                               std::size_t n) noexcept
    {
        // As measureAvx2 folds them: sample i ends in sum i mod 4.
        const __m256 total = _mm256_add_ps (_mm256_add_ps (sum[0], sum[1]), _mm256_add_ps (sum[2], sum[3]));
        // This short way needs both conditions: samples left over must still be added, and a
        // non-finite hit must be reported through finishMeasure.
        if (done == n && _mm256_movemask_epi8 (nonFinite) == 0)
        {
            // No samples left over and all finite (the usual block): the lanes combined in
            // registers, in the order finishMeasure combines them.
            const __m128 lanes = _mm_add_ps (_mm256_castps256_ps128 (total), _mm256_extractf128_ps (total, 1));
            // Swapping neighbours and adding leaves l0 + l1 in lane 0 and l2 + l3 in lane 2; the
            // movehl further down brings lane 2 to lane 0 for the final addition.
            const __m128 pairs = _mm_add_ps (lanes, _mm_shuffle_ps (lanes, lanes, _MM_SHUFFLE (2, 3, 0, 1)));
            __m128 largest = _mm_max_ps (_mm256_castps256_ps128 (peak), _mm256_extractf128_ps (peak, 1));
            // Halves the candidates twice, four lanes to two and two to one, leaving the largest
            // in lane 0.
            largest = _mm_max_ps (largest, _mm_movehl_ps (largest, largest));
            largest = _mm_max_ps (largest, _mm_shuffle_ps (largest, largest, _MM_SHUFFLE (1, 1, 1, 1)));
            FrameStatistics s;
            s.allFinite = true;
            s.sumOfSquares = _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_movehl_ps (pairs, pairs)));
            s.peak = _mm_cvtss_f32 (largest);
            return s;
        }
        return finishMeasure<false> (_mm_add_ps (_mm256_castps256_ps128 (total), _mm256_extractf128_ps (total, 1)),
                                     _mm_max_ps (_mm256_castps256_ps128 (peak), _mm256_extractf128_ps (peak, 1)),
                                     _mm256_movemask_epi8 (nonFinite) != 0, x + done, nullptr, nullptr, done, n);
    }

    ZUVO_AVX2 PairEnergies windowAndMeasurePairAvx2 (const float* a, const float* b, const float* window, std::complex<float>* out,
                                                     std::size_t n, FrameStatistics& figuresA, FrameStatistics& figuresB) noexcept
    {
        // The figures are summed exactly as frameStatistics sums them, so either path gives the
        // same bits; the samples are read from memory once.
        auto* o = reinterpret_cast<float*> (out);
        __m256 sumA[4] = { _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps() };
        __m256 sumB[4] = { _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps() };
        __m256 peakA = _mm256_setzero_ps(), peakB = _mm256_setzero_ps();
        __m256i nonFiniteA = _mm256_setzero_si256(), nonFiniteB = _mm256_setzero_si256();
        __m256 energyA = _mm256_setzero_ps(), energyB = _mm256_setzero_ps();
        std::size_t i = 0;
        for (; i + 32 <= n; i += 32)
            for (int j = 0; j < 4; ++j)
            {
                const auto at = i + 8 * (std::size_t) j;
                // Measured with Window false: the figures describe the frames as they came in,
                // while the energies from windowPairStepAvx2 describe them after the window.
                measureStepAvx2<false> (a, nullptr, nullptr, at, sumA[j], peakA, nonFiniteA);
                measureStepAvx2<false> (b, nullptr, nullptr, at, sumB[j], peakB, nonFiniteB);
                windowPairStepAvx2 (a, b, window, o, at, energyA, energyB);
            }
        for (; i + 8 <= n; i += 8)
        {
            measureStepAvx2<false> (a, nullptr, nullptr, i, sumA[0], peakA, nonFiniteA);
            measureStepAvx2<false> (b, nullptr, nullptr, i, sumB[0], peakB, nonFiniteB);
            windowPairStepAvx2 (a, b, window, o, i, energyA, energyB);
        }

        // Adds the samples from i on to the figures of both frames; the same samples are windowed
        // into the pair by the last call of the function.
        figuresA = foldFiguresAvx2 (sumA, peakA, nonFiniteA, a, i, n);
        figuresB = foldFiguresAvx2 (sumB, peakB, nonFiniteB, b, i, n);
        const PairEnergies lanes { sumOfLanes (_mm_add_ps (_mm256_castps256_ps128 (energyA), _mm256_extractf128_ps (energyA, 1))),
                                   sumOfLanes (_mm_add_ps (_mm256_castps256_ps128 (energyB), _mm256_extractf128_ps (energyB, 1))) };
        return interleavePairFrom<true> (a, b, window, out, i, n, lanes);
    }

    ZUVO_AVX2 void splitPairSpectraAvx2 (const std::complex<float>* z, std::complex<float>* spectrumA, std::complex<float>* spectrumB,
                                         std::size_t n) noexcept
    {
        const auto* v = reinterpret_cast<const float*> (z);
        auto* a = reinterpret_cast<float*> (spectrumA);
        auto* b = reinterpret_cast<float*> (spectrumB);
        const __m256 half = _mm256_set1_ps (0.5f);
        // _mm256_setr_ps lists lane 0 first, so +0.5 falls on the real lanes and -0.5 on the
        // imaginary ones.
        const __m256 halfAndMinusHalf = _mm256_setr_ps (0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f);

        // Bin 0 is handled apart because its mirror is itself.
        splitPairBins (z, spectrumA, spectrumB, 0, 1, n);
        std::size_t k = 1;
        // Four bins per step: p = z[k .. k + 3] and q = z[n - k], z[n - k - 1], z[n - k - 2], z[n - k - 3].
        for (; k + 3 <= n / 2; k += 4)
        {
            const __m256 p = _mm256_loadu_ps (v + 2 * k);
            const __m256 mirrored = _mm256_loadu_ps (v + 2 * (n - k - 3));
            // Reverses four complex values, each moved as one 64-bit piece. For n = 16 and k = 1
            // the load brings bins 12 to 15, which become 15, 14, 13, 12 and meet bins 1, 2, 3, 4.
            const __m256 q = _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (mirrored), _MM_SHUFFLE (0, 1, 2, 3)));
            const __m256 sum = _mm256_add_ps (p, q);
            const __m256 difference = _mm256_sub_ps (p, q);
            // a = (sum re, difference im) / 2; b = (sum im, -difference re) / 2.
            _mm256_storeu_ps (a + 2 * k, _mm256_mul_ps (half, _mm256_blend_ps (sum, difference, 0xaa)));
            // The mask 0xaa takes the odd lanes, the imaginary parts, from the second operand, so
            // t is (difference re, sum im) and is swapped and signed as in the SSE2 version.
            const __m256 t = _mm256_blend_ps (difference, sum, 0xaa);
            _mm256_storeu_ps (b + 2 * k, _mm256_mul_ps (halfAndMinusHalf, _mm256_permute_ps (t, _MM_SHUFFLE (2, 3, 0, 1))));
        }
        // Bins left up to n / 2, at most three. For n = 16 the loop covers 1 to 8 and nothing
        // remains; for n = 4 bins 1 and 2 are done here.
        splitPairBins (z, spectrumA, spectrumB, k, n / 2 + 1, n);
    }

    #undef ZUVO_AVX2
#endif

    // Builds a kernel with the table's stereo signature from two simpler ones. The kernels are
    // template arguments rather than run-time pointers, so the compiler knows the callees and may
    // inline them.
    template <void (*Magnitudes) (const std::complex<float>*, float*, std::size_t) noexcept,
              void (*MagnitudesOfSum) (const std::complex<float>*, const std::complex<float>*, float*, std::size_t) noexcept>
    void stereoMagnitudesOneByOne (const std::complex<float>* l, const std::complex<float>* r, float* ml, float* mr, float* ms,
                                   std::size_t n) noexcept
    {
        Magnitudes (l, ml, n);
        Magnitudes (r, mr, n);
        MagnitudesOfSum (l, r, ms, n);
    }

    // Gives a set without a multi-row kernel the same entry point, by projecting the rows one
    // after another.
    template <void (*Project) (const WeightRuns&, const float*, float*) noexcept>
    void projectRowsOneByOne (const WeightRuns& runs, const float* const* magnitudes, float* const* bands, std::size_t rows) noexcept
    {
        for (std::size_t r = 0; r < rows; ++r)
            Project (runs, magnitudes[r], bands[r]);
    }

    /** windowAndMeasurePair from the separate kernels: a pass for each frame's figures, then
        one that windows both into the pair. */
    template <FrameStatistics (*Figures) (const float*, std::size_t) noexcept,
              PairEnergies (*WindowPair) (const float*, const float*, const float*, std::complex<float>*, std::size_t) noexcept>
    PairEnergies windowAndMeasurePairInPasses (const float* a, const float* b, const float* window, std::complex<float>* out, std::size_t n,
                                               FrameStatistics& figuresA, FrameStatistics& figuresB) noexcept
    {
        // Both frames are measured before windowing, as in the single-pass AVX2 version, and the
        // returned energies are those after it.
        figuresA = Figures (a, n);
        figuresB = Figures (b, n);
        return WindowPair (a, b, window, out, n);
    }

    /** stereoMagnitudesAndCrossSums from the separate kernels. */
    template <void (*StereoMagnitudes) (const std::complex<float>*, const std::complex<float>*, float*, float*, float*, std::size_t) noexcept,
              CrossSums (*Sums) (const std::complex<float>*, const std::complex<float>*, std::size_t, std::size_t) noexcept>
    void stereoMagnitudesAndCrossSumsInPasses (const std::complex<float>* l, const std::complex<float>* r, float* ml, float* mr, float* ms,
                                               std::size_t n, const std::size_t* cuts, std::size_t numCuts, CrossSums* sums) noexcept
    {
        StereoMagnitudes (l, r, ml, mr, ms, n);
        std::size_t done = 0;
        for (std::size_t c = 0; c + 1 < numCuts; ++c)
        {
            // The same clamps as in the AVX2 version, so the cuts describe the same pieces with
            // either table.
            const auto first = std::clamp (cuts[c], done, n);
            const auto end = std::clamp (cuts[c + 1], first, n);
            sums[c] = Sums (l, r, first, end);
            done = end;
        }
    }

    // One implementation of every kernel, all for the same instruction set. The tables are filled
    // by position, so a new field needs its entry at the same place in the two x86 tables and the
    // portable one; a missing entry at the end would compile and leave a null pointer.
    struct Table
    {
        const char* name;
        void (*magnitudes) (const std::complex<float>*, float*, std::size_t) noexcept;
        void (*magnitudesOfSum) (const std::complex<float>*, const std::complex<float>*, float*, std::size_t) noexcept;
        void (*project) (const WeightRuns&, const float*, float*) noexcept;
        FrameStatistics (*frameStatistics) (const float*, std::size_t) noexcept;
        void (*amplitudeToDecibels) (const float*, float*, int, float) noexcept;
        void (*decibelsToAmplitude) (const float*, float*, int) noexcept;
        CrossSums (*crossSums) (const std::complex<float>*, const std::complex<float>*, std::size_t, std::size_t) noexcept;
        void (*multiply) (const float*, const float*, float*, std::size_t) noexcept;
        void (*copy) (const float*, float*, std::size_t) noexcept;
        void (*projectRows) (const WeightRuns&, const float* const*, float* const*, std::size_t) noexcept;
        FrameStatistics (*windowAndMeasure) (const float*, const float*, float*, std::size_t) noexcept;
        void (*stereoMagnitudes) (const std::complex<float>*, const std::complex<float>*, float*, float*, float*, std::size_t) noexcept;
        void (*slidingDot) (const float*, std::size_t, std::size_t, const float*, float*, std::size_t) noexcept;
        PairEnergies (*interleavePair) (const float*, const float*, std::complex<float>*, std::size_t) noexcept;
        void (*splitPairSpectra) (const std::complex<float>*, std::complex<float>*, std::complex<float>*, std::size_t) noexcept;
        PairEnergies (*windowPair) (const float*, const float*, const float*, std::complex<float>*, std::size_t) noexcept;
        PairEnergies (*windowAndMeasurePair) (const float*, const float*, const float*, std::complex<float>*, std::size_t, FrameStatistics&,
                                              FrameStatistics&) noexcept;
        void (*stereoMagnitudesAndCrossSums) (const std::complex<float>*, const std::complex<float>*, float*, float*, float*, std::size_t,
                                              const std::size_t*, std::size_t, CrossSums*) noexcept;
    };

#if ZUVO_KERNELS_X86
    // The lowest set for x86. Multiplication, copying and the decibel conversions use the plain
    // versions, and the combined kernels are assembled from the SSE2 ones by the templates above.
    constexpr Table baselineTable { "sse2", magnitudesSse2, magnitudesOfSumSse2, projectSse2, frameStatisticsSse2,
                                  amplitudeToDecibelsBaseline, decibelsToAmplitudeBaseline, crossSumsSse2, multiplyPortable, copyBaseline,
                                  projectRowsOneByOne<projectSse2>, windowAndMeasureSse2,
                                  stereoMagnitudesOneByOne<magnitudesSse2, magnitudesOfSumSse2>, slidingDotSse2,
                                  interleavePairSse2, splitPairSpectraSse2, windowPairSse2,
                                  windowAndMeasurePairInPasses<frameStatisticsSse2, windowPairSse2>,
                                  stereoMagnitudesAndCrossSumsInPasses<stereoMagnitudesOneByOne<magnitudesSse2, magnitudesOfSumSse2>, crossSumsSse2> };
    constexpr Table avx2Table { "avx2+fma", magnitudesAvx2, magnitudesOfSumAvx2, projectAvx2, frameStatisticsAvx2,
                               amplitudeToDecibelsAvx2, decibelsToAmplitudeAvx2, crossSumsAvx2, multiplyAvx2, copyAvx2, projectManyAvx2,
                               windowAndMeasureAvx2, stereoMagnitudesAvx2, slidingDotAvx2, interleavePairAvx2,
                               splitPairSpectraAvx2, windowPairAvx2, windowAndMeasurePairAvx2, stereoMagnitudesAndCrossSumsAvx2 };

    // Both features are required because the kernels are compiled for both, and a processor
    // reports them separately.
    bool processorHasAvx2AndFma() noexcept
    {
        // The compiler's own check also asks whether the operating system saves the wide registers.
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }

    // Evaluated once while the program loads, and active after it is set from this value. Code
    // that runs during the static initialisation of other files can come before both and would
    // find a null pointer.
    const Table* const bestTable = processorHasAvx2AndFma() ? &avx2Table : &baselineTable;
#else
    constexpr Table baselineTable { "portable", magnitudesPortable, magnitudesOfSumPortable, projectPortable, frameStatisticsPortable,
                                  amplitudeToDecibelsBaseline, decibelsToAmplitudeBaseline, crossSumsBaseline, multiplyPortable, copyBaseline,
                                  projectRowsOneByOne<projectPortable>, windowAndMeasureBaseline,
                                  stereoMagnitudesOneByOne<magnitudesPortable, magnitudesOfSumPortable>, slidingDotPortable,
                                  interleavePairPortable, splitPairSpectraPortable, windowPairPortable,
                                  windowAndMeasurePairInPasses<frameStatisticsPortable, windowPairPortable>,
                                  stereoMagnitudesAndCrossSumsInPasses<stereoMagnitudesOneByOne<magnitudesPortable, magnitudesOfSumPortable>,
                                                                       crossSumsBaseline> };
    // There is a single set here, so forceBaseline changes nothing on these architectures.
    const Table* const bestTable = &baselineTable;
#endif

    // Shared by the whole program and read by the public kernels on each call, without a lock or
    // an atomic.
    const Table* active = bestTable;
} // namespace

void magnitudes (const std::complex<float>* x, float* out, std::size_t n) noexcept { active->magnitudes (x, out, n); }

void magnitudesOfSum (const std::complex<float>* a, const std::complex<float>* b, float* out, std::size_t n) noexcept
{
    active->magnitudesOfSum (a, b, out, n);
}

void project (const WeightRuns& runs, const float* magnitudes, float* bands) noexcept { active->project (runs, magnitudes, bands); }

FrameStatistics frameStatistics (const float* x, std::size_t n) noexcept
{
    // An empty frame gets default figures without entering a kernel.
    return n == 0 ? FrameStatistics {} : active->frameStatistics (x, n);
}

void projectRows (const WeightRuns& runs, const float* const* magnitudes, float* const* bands, std::size_t rows) noexcept
{
    // Both arrays hold one pointer per row, and the same runs of weights apply to each row.
    active->projectRows (runs, magnitudes, bands, rows);
}

void copy (const float* in, float* out, std::size_t n) noexcept { active->copy (in, out, n); }

void multiply (const float* a, const float* b, float* out, std::size_t n) noexcept { active->multiply (a, b, out, n); }

void amplitudeToDecibels (const float* in, float* out, int n, float floorDecibels) noexcept
{
    active->amplitudeToDecibels (in, out, n, floorDecibels);
}

void decibelsToAmplitude (const float* in, float* out, int n) noexcept { active->decibelsToAmplitude (in, out, n); }

CrossSums crossSums (const std::complex<float>* l, const std::complex<float>* r, std::size_t first, std::size_t end) noexcept
{
    // Covers bins first to end - 1; an empty range gives zero sums.
    return active->crossSums (l, r, first, end);
}

FrameStatistics windowAndMeasure (const float* in, const float* window, float* out, std::size_t n) noexcept
{
    return n == 0 ? FrameStatistics {} : active->windowAndMeasure (in, window, out, n);
}

void stereoMagnitudes (const std::complex<float>* l, const std::complex<float>* r, float* magnitudesL, float* magnitudesR,
                       float* magnitudesOfSum, std::size_t n) noexcept
{
    active->stereoMagnitudes (l, r, magnitudesL, magnitudesR, magnitudesOfSum, n);
}

void stereoMagnitudesAndCrossSums (const std::complex<float>* l, const std::complex<float>* r, float* magnitudesL, float* magnitudesR,
                                   float* magnitudesOfSum, std::size_t n, const std::size_t* cuts, std::size_t numCuts, CrossSums* sums) noexcept
{
    // The number of pieces is numCuts - 1, and sums receives one entry for each.
    active->stereoMagnitudesAndCrossSums (l, r, magnitudesL, magnitudesR, magnitudesOfSum, n, cuts, numCuts, sums);
}

void slidingDot (const float* coefficients, std::size_t stride, std::size_t taps, const float* values, float* out, std::size_t n) noexcept
{
    active->slidingDot (coefficients, stride, taps, values, out, n);
}

PairEnergies interleavePair (const float* a, const float* b, std::complex<float>* out, std::size_t n) noexcept
{
    // No test for n = 0 is needed: the loops do not run and the energies stay zero.
    return active->interleavePair (a, b, out, n);
}

PairEnergies windowPair (const float* a, const float* b, const float* window, std::complex<float>* out, std::size_t n) noexcept
{
    return active->windowPair (a, b, window, out, n);
}

PairEnergies windowAndMeasurePair (const float* a, const float* b, const float* window, std::complex<float>* out, std::size_t n,
                                   FrameStatistics& figuresA, FrameStatistics& figuresB) noexcept
{
    // The figures are output parameters, so they must be reset here too, or the caller would read
    // what they held before.
    if (n == 0)
    {
        figuresA = figuresB = {};
        return {};
    }
    return active->windowAndMeasurePair (a, b, window, out, n, figuresA, figuresB);
}

void splitPairSpectra (const std::complex<float>* z, std::complex<float>* spectrumA, std::complex<float>* spectrumB, std::size_t n) noexcept
{
    // The kernels handle bin 0 unconditionally, so with n = 0 they would still read z[0] and write
    // one bin of each output.
    if (n > 0)
        active->splitPairSpectra (z, spectrumA, spectrumB, n);
}

// Names the table in use at the moment, so the answer follows forceBaseline.
const char* instructionSet() noexcept { return active->name; }

// Passing false returns to the set chosen at load. The switch affects later calls throughout the
// program, so make it while no kernel is running.
void forceBaseline (bool baseline) noexcept { active = baseline ? &baselineTable : bestTable; }
} // namespace zuvo::dsp::SpectrumKernels
