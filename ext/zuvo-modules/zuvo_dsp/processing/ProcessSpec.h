#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace zuvo::dsp
{
/** Names of the extra values a process spec can carry.

    The first two are looked up from their text; the lookup is cached in a function-local
    static, so after the first call (which goes through JUCE's string pool and its lock) reading
    them is lock-free. The others exist from library load. */
namespace ProcessSpecIds
{
    /** FFT size of the spectrum analysis, an integer power of two. */
    const juce::Identifier& fftSize();
    /** Zero-padding factor of the short-time Fourier transform; 1 when absent. */
    const juce::Identifier& zeroPaddingFactor();
} // namespace ProcessSpecIds

namespace SIMDProcessSpecIds
{
    /** Real channel count when this record's channel count counts groups of four packed channels. */
    extern const juce::Identifier scalarNumChannels;
} // namespace SIMDProcessSpecIds

namespace ResampleProcessSpecIds
{
    extern const juce::Identifier resamplingFactor;
    extern const juce::Identifier forwardDelay;
    extern const juce::Identifier inverseDelay;
} // namespace ResampleProcessSpecIds

/** What every DSP unit is prepared from: the three numbers every audio unit needs, plus named
    extra values that only the units which understand them read. A spec is copied, never shared. */
struct ProcessSpec
{
    double sampleRate = 0.0;
    std::uint32_t maximumBlockSize = 0;
    std::uint32_t numChannels = 0;
    juce::NamedValueSet namedValues;

    ProcessSpec() = default;
    ProcessSpec (double rate, std::uint32_t blockSize, std::uint32_t channels);
    ProcessSpec (const ProcessSpec&);
    ProcessSpec (ProcessSpec&&) noexcept = default;
    ProcessSpec& operator= (const ProcessSpec&);
    ProcessSpec& operator= (ProcessSpec&&) noexcept = default;
    ~ProcessSpec() = default;

    /** The named value, or a void var (which reads as 0) when this record does not carry it. */
    juce::var getExtraValue (const juce::Identifier& id) const;
    int getExtraInt (const juce::Identifier& id) const;
    double getExtraNumber (const juce::Identifier& id) const;
    bool hasExtraValue (const juce::Identifier& id) const;

    /** Sets a named value, replacing an earlier one of the same name. */
    void setExtraValue (const juce::Identifier& id, const juce::var& value);

    /** The FFT size read as an integer; 0 when absent. */
    int getFftSize() const;
    void setFftSize (int size);
};
} // namespace zuvo::dsp
