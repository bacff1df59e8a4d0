/*
 * Turns a ramp time into a sample count and applies a gain that glides linearly to new values. A
 * requested gain waits while a ramp is running and becomes the target at the start of a later
 * block. The ramp then continues across blocks, with the gain reached by one block as the start of
 * the next.
 */
namespace zuvo
{
RampTime::RampTime (float rate, float milliseconds) noexcept : sampleRate (rate), rampTimeMs (milliseconds)
{
    recompute();
}

void RampTime::setSampleRate (float rate) noexcept
{
    sampleRate = rate;
    recompute();
}

void RampTime::setRampTime (float milliseconds) noexcept
{
    rampTimeMs = milliseconds;
    recompute();
}

void RampTime::recompute() noexcept
{
    // 20 ms at 48000 Hz gives 960 samples; a rate or time of 0 gives 1.
    rampSamples.store (std::max (static_cast<std::int32_t> (std::nearbyint (rampTimeMs / 1000.0f * sampleRate)), 1));
}

void GainRamp::process (const dsp::ChannelBlock& source, const dsp::ChannelBlock& destination) noexcept
{
    destination.copyFrom (source);
    processInPlace (destination);
}

void GainRamp::processInPlace (const dsp::ChannelBlock& buffer, bool isClear) noexcept
{
    const auto multiplyAll = [&buffer, isClear] (std::uint64_t from, float g) {
        // The range test also keeps the unsigned subtraction below from wrapping.
        if (isClear || from >= buffer.numSamples)
            return;
        for (std::uint32_t c = 0; c < buffer.numChannels; ++c)
            juce::FloatVectorOperations::multiply (buffer.getChannelPointer (c) + from, g, static_cast<int> (buffer.numSamples - from));
    };

    if (remainingSteps == 0)
    {
        const float difference = std::abs (requestedGain - targetGain);
        if (difference <= std::ldexp (std::max (std::abs (requestedGain), std::abs (targetGain)), -23) || difference < FLT_MIN)
        {
            multiplyAll (0, targetGain);
            currentGain = targetGain;
            return;
        }
        targetGain = requestedGain;
        remainingSteps = std::max (rampLength, 1);
    }

    const auto n = static_cast<std::int32_t> (std::min<std::uint64_t> (buffer.numSamples, static_cast<std::uint64_t> (remainingSteps)));
    // Over 100 steps from 0 to 1, a 40-sample block ends at 0.4 and leaves 60. A 64-sample block
    // then lands exactly on 1 and applies 1 to its last 4 samples. An empty block leaves end equal
    // to currentGain, which skips the division by n below.
    const float end = n == remainingSteps ? targetGain
                                          : currentGain + (targetGain - currentGain) * static_cast<float> (n) / static_cast<float> (remainingSteps);

    if (! isClear)
    {
        for (std::uint32_t c = 0; c < buffer.numChannels; ++c)
        {
            float* x = buffer.getChannelPointer (c);
            if (currentGain != end)
            {
                const float step = (end - currentGain) / static_cast<float> (n);
                for (std::int32_t j = 0; j < n; ++j)
                    x[j] *= currentGain + static_cast<float> (j) * step;
            }
            else if (currentGain == 0.0f)
            {
                std::fill (x, x + n, 0.0f);
            }
            else if (currentGain != 1.0f)
            {
                juce::FloatVectorOperations::multiply (x, currentGain, n);
            }
        }
    }

    multiplyAll (static_cast<std::uint64_t> (n), end);
    remainingSteps -= n;
    currentGain = end;
}
} // namespace zuvo
