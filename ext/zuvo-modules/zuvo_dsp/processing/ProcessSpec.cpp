/*
 * Carries the basic audio settings together with optional values looked up by name. The
 * identifiers supply the names, and the typed getters all go through one lookup that yields a void
 * var for a missing name. Copies duplicate the named values along with the three numbers.
 */
#include "ProcessSpec.h"

namespace zuvo::dsp
{
namespace ProcessSpecIds
{
    const juce::Identifier& fftSize()
    {
        static const juce::Identifier id { "ProcessSpecIds_fftSize_SpecId" };
        return id;
    }

    const juce::Identifier& zeroPaddingFactor()
    {
        static const juce::Identifier id { "ProcessSpecIds_zeroPaddingFactor_SpecId" };
        return id;
    }
} // namespace ProcessSpecIds

namespace SIMDProcessSpecIds
{
    // The extern declaration in the header gives this const object external linkage. It is built
    // during static initialisation, so static initialisers in other source files cannot rely on it
    // being ready.
    const juce::Identifier scalarNumChannels { "zuvo_dsp_SIMDProcessSpecIds_scalarNumChannels" };
}

namespace ResampleProcessSpecIds
{
    const juce::Identifier resamplingFactor { "ResampleResamplingFactorProcessSpecID" };
    const juce::Identifier forwardDelay { "ResampleForwardDelayProcessSpecID" };
    const juce::Identifier inverseDelay { "ResampleInverseDelayProcessSpecID" };
} // namespace ResampleProcessSpecIds

ProcessSpec::ProcessSpec (double rate, std::uint32_t blockSize, std::uint32_t channels)
    : sampleRate (rate), maximumBlockSize (blockSize), numChannels (channels)
{
}

ProcessSpec::ProcessSpec (const ProcessSpec& other)
    : sampleRate (other.sampleRate),
      maximumBlockSize (other.maximumBlockSize),
      numChannels (other.numChannels),
      namedValues (other.namedValues)
{
}

ProcessSpec& ProcessSpec::operator= (const ProcessSpec& other)
{
    if (this == &other)
        return *this;

    // Build the copy first and swap it in, so a failed copy leaves this spec as it was.
    juce::NamedValueSet copy (other.namedValues);
    sampleRate = other.sampleRate;
    maximumBlockSize = other.maximumBlockSize;
    numChannels = other.numChannels;
    std::swap (namedValues, copy);
    return *this;
}

juce::var ProcessSpec::getExtraValue (const juce::Identifier& id) const
{
    // The value is returned as a copy, so a later set does not change what the caller holds.
    if (auto* value = namedValues.getVarPointer (id))
        return *value;
    return {};
}

int ProcessSpec::getExtraInt (const juce::Identifier& id) const
{
    // A stored 0 and a missing value both read as 0; hasExtraValue tells them apart. A fraction is
    // cut off, so 2.7 reads as 2.
    return static_cast<int> (getExtraValue (id));
}

double ProcessSpec::getExtraNumber (const juce::Identifier& id) const
{
    return static_cast<double> (getExtraValue (id));
}

bool ProcessSpec::hasExtraValue (const juce::Identifier& id) const
{
    return namedValues.contains (id);
}

void ProcessSpec::setExtraValue (const juce::Identifier& id, const juce::var& value)
{
    namedValues.set (id, value);
}

int ProcessSpec::getFftSize() const
{
    return getExtraInt (ProcessSpecIds::fftSize());
}

void ProcessSpec::setFftSize (int size)
{
    // The size is stored unchecked, so keeping it a power of two is up to the caller.
    setExtraValue (ProcessSpecIds::fftSize(), size);
}
} // namespace zuvo::dsp
