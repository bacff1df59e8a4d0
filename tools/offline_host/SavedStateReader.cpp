#include "SavedStateReader.h"

#include <cmath>
#include <cstring>

namespace arvo::host
{
juce::MemoryBlock pluginStateFromHostState (const juce::MemoryBlock& hostState)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    const auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;

    if (component == nullptr)
        return {};

    juce::MemoryBlock bytes;
    if (! bytes.fromBase64Encoding (component->getAllSubText()))
        return {};

    // JUCE's glue: [plug-in bytes][int64 0][private data][int64 private size]["JUCEPrivateData"]
    static constexpr const char* magic = "JUCEPrivateData";
    const auto magicSize = std::strlen (magic);
    auto size = bytes.getSize();
    const auto* data = static_cast<const char*> (bytes.getData());

    if (size >= magicSize + 2 * sizeof (juce::int64) && std::memcmp (data + size - magicSize, magic, magicSize) == 0)
    {
        juce::uint64 privateSize = 0;
        std::memcpy (&privateSize, data + size - magicSize - sizeof (juce::uint64), sizeof (privateSize));
        privateSize = juce::ByteOrder::swapIfBigEndian (privateSize);
        const auto trailer = privateSize + magicSize + 2 * sizeof (juce::uint64);

        if (trailer <= size)
            size -= (size_t) trailer;
    }

    return juce::MemoryBlock (data, size);
}

std::vector<double> analysisBandFrequencies()
{
    constexpr int numBands = 332, numLinear = 69;
    constexpr double transition = 500.0;

    std::vector<double> frequencies ((size_t) numBands);
    for (int band = 0; band < numBands - 1; ++band)
        frequencies[(size_t) band] = band < numLinear ? band * (transition / numLinear)
                                                      : transition * std::pow (2.0, (band - numLinear) / 48.0);
    frequencies.back() = 22000.0;
    return frequencies;
}

std::vector<OctaveLevel> octaveLevels (const std::vector<float>& bands)
{
    const auto frequencies = analysisBandFrequencies();
    std::vector<OctaveLevel> octaves;

    for (double centre = 62.5; centre < 20000.0; centre *= 2.0)
    {
        double power = 0.0;
        int count = 0;
        for (size_t band = 0; band < bands.size() && band < frequencies.size(); ++band)
        {
            if (frequencies[band] >= centre / std::sqrt (2.0) && frequencies[band] < centre * std::sqrt (2.0))
            {
                power += std::pow (10.0, bands[band] / 10.0);
                ++count;
            }
        }

        if (count > 0)
            octaves.push_back ({ centre, 10.0 * std::log10 (power / count) });
    }

    return octaves;
}
} // namespace arvo::host
