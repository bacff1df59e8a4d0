#pragma once

#include <cstdint>
#include <vector>

namespace zuvo::dsp
{
/** Window types; the numbers are what callers and stored settings use. */
enum WindowType : std::uint32_t
{
    hann = 0,               ///< periodic Hann: 0 at i = 0, 1 at i = N/2
    sqrtHann = 1,
    hamming = 2,            ///< JUCE's Hamming, normalised to a mean of 1
    sqrtHamming = 3,
    blackmanHarris = 4,     ///< JUCE's Blackman-Harris, normalised to a mean of 1
    sqrtBlackmanHarris = 5,
    hannShifted = 6,        ///< Hann sampled half a sample later, symmetric about the centre
    doubledHalfSpectrum = 7,///< 1, 2 ... 2, 1 up to N/2 + 1, then 0
    rectangular = 8,
    flatTop = 9             ///< JUCE's flat top, normalised to a mean of 1
};

/** Fills `size` samples with a window of the given type. Does nothing for a null pointer, size 0
    or a type above 9. Allocates nothing. */
void fillWindow (float* values, std::uint64_t size, std::uint32_t windowType) noexcept;

/** A new vector of `size` samples filled by fillWindow. */
std::vector<float> createWindow (std::uint64_t size, std::uint32_t windowType);
} // namespace zuvo::dsp
