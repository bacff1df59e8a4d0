/*
 * Measures block peaks with a small margin and scales audio down to a ceiling, for plain and
 * packed channels. Peaks pass from the measuring functions to the ceiling functions as arguments;
 * no state is kept between calls. truePeakOfChannels overwrites its input, so audio to be scaled
 * afterwards needs its own copy.
 */
namespace zuvo::dsp
{
void truePeakOfPacked (const PackedBlock& block, FloatLanes* out) noexcept
{
    for (std::uint32_t g = 0; g < block.numChannels; ++g)
    {
        const FloatLanes* x = block.getChannelPointer (g);
        // Starting from zero makes an empty block report 0.
        auto peak = laneBroadcast (0.0f);
        for (std::uint64_t i = 0; i < block.numSamples; ++i)
            peak = laneMax (peak, laneAbs (x[i]));
        out[g] = peak * truePeakFactor;
    }
}

void truePeakOfChannels (const ChannelBlock& block, float* out) noexcept
{
    for (std::uint32_t c = 0; c < block.numChannels; ++c)
    {
        float* x = block.getChannelPointer (c);
        float peak = 0.0f;
        for (std::uint64_t i = 0; i < block.numSamples; ++i)
        {
            x[i] = std::abs (x[i]);
            peak = std::max (peak, x[i]);
        }
        out[c] = peak * truePeakFactor;
    }
}

void unpackLanes (const FloatLanes* packed, float* out, std::size_t count) noexcept
{
    // With count 6, packed[1] supplies only its lanes 0 and 1.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = packed[i / laneCount].get (i % laneCount);
}

void applyCeiling (float* channel, std::size_t count, float peak, float ceiling) noexcept
{
    // Peak 2 against ceiling 1 gives gain 0.5; count must fit in an int.
    if (peak > ceiling)
        juce::FloatVectorOperations::multiply (channel, ceiling / peak, static_cast<int> (count));
}

void applyCeilingPacked (const PackedBlock& block, FloatLanes peaks, float ceiling) noexcept
{
    // Lanes at or below the ceiling keep factor 1, so they pass unchanged when another lane forces
    // the multiply.
    auto factors = laneBroadcast (1.0f);
    bool any = false;
    for (std::size_t lane = 0; lane < laneCount; ++lane)
        if (peaks.get (lane) > ceiling)
        {
            factors.set (lane, ceiling / peaks.get (lane));
            any = true;
        }
    if (! any)
        return;
    for (std::uint32_t g = 0; g < block.numChannels; ++g)
    {
        FloatLanes* x = block.getChannelPointer (g);
        for (std::uint64_t i = 0; i < block.numSamples; ++i)
            x[i] = x[i] * factors;
    }
}
} // namespace zuvo::dsp
