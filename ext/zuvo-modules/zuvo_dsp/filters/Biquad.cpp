/*
 * Designs second-order filter coefficients, runs them over channel blocks and fades from one set
 * to the next. A caller hands a set to setSections, which queues it under a mutex; process
 * collects it when it gets the lock between fades, runs the old and new cascades side by side
 * while mixing their outputs, then makes the new one current. prepare has to come first, because
 * it fixes the number of channels and sections. BandLimitFilter is separate: a high-pass and a
 * low-pass JUCE filter per channel, with coefficients shared between channels.
 */
namespace zuvo::dsp
{
// Fills the cascade slots that a coefficient set leaves unused.
const BiquadSection identityBiquadSection {};

// The samples must go through tick in order, since each one updates the state the next one uses. A
// count of 10 takes two rounds of four and two single steps; zero or less does nothing.
void BiquadSection::processInPlace (float* samples, int count) noexcept
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        tick (samples[i]);
        tick (samples[i + 1]);
        tick (samples[i + 2]);
        tick (samples[i + 3]);
    }
    for (; i < count; ++i)
        tick (samples[i]);
}

// Magnitudes below the smallest normal double count as zero, so a denormal tail reads as silent. A
// NaN fails both comparisons and counts as state.
bool BiquadSection::hasState() const noexcept
{
    const auto isZero = [] (double s) { return s == 0.0 || std::abs (s) < 2.2250738585072014e-308; };
    return ! (isZero (state1) && isZero (state2));
}

namespace BiquadDesign
{
    // Expects f strictly between 0 and fs / 2, with no clamping here. At fs / 4, such as 12000 Hz
    // at 48000, the result is tan (pi / 4) = 1; towards fs / 2 it grows without bound.
    double prewarp (double fs, double f) noexcept { return std::tan (juce::MathConstants<double>::pi * f / fs); }

    // The floor of 2 Hz keeps the angle, and with it the sine in the designs below, above zero
    // even for f = 0.
    double angularFrequency (double fs, double f) noexcept { return juce::MathConstants<double>::twoPi * std::max (f, 2.0) / fs; }

    // Results are ordered b0, b1, b2, a1, a2 with a0 divided out, so a0 must not be zero. A
    // first-order filter leaves b2 and a2 at zero.
    BiquadCoefficients normaliseFirstOrder (double b0, double b1, double a0, double a1) noexcept
    {
        return { b0 / a0, b1 / a0, 0.0, a1 / a0, 0.0 };
    }

    BiquadCoefficients normaliseSecondOrder (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
    {
        return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
    }

    // With k = 1 this gives b0 = b1 = 0.5 and a1 = 0: the gain is 1 at DC, and at Nyquist the two
    // terms cancel.
    BiquadCoefficients makeFirstOrderLowPass (double fs, double f) noexcept
    {
        const double k = prewarp (fs, f), n = 1.0 / (k + 1.0);
        return { k * n, k * n, 0.0, (k - 1.0) * n, 0.0 };
    }

    BiquadCoefficients makeFirstOrderHighPass (double fs, double f) noexcept
    {
        const double k = prewarp (fs, f), n = 1.0 / (k + 1.0);
        return { n, -n, 0.0, (k - 1.0) * n, 0.0 };
    }

    // Uses the reciprocal v = 1 / k, so f = 0 would divide by zero. The numerator n (1, 2, 1) puts
    // a double zero at Nyquist.
    BiquadCoefficients makeLowPass (double fs, double f, double q) noexcept
    {
        const double v = 1.0 / prewarp (fs, f), n = 1.0 / (1.0 + v / q + v * v);
        return { n, 2.0 * n, n, 2.0 * n * (1.0 - v * v), n * (1.0 - v / q + v * v) };
    }

    // Works with k directly; the numerator n (1, -2, 1) puts a double zero at DC.
    BiquadCoefficients makeHighPass (double fs, double f, double q) noexcept
    {
        const double k = prewarp (fs, f), n = 1.0 / (1.0 + k / q + k * k);
        return { n, -2.0 * n, n, 2.0 * n * (k * k - 1.0), n * (1.0 - k / q + k * k) };
    }

    // The gain is linear and must be above zero, as alpha is divided by its root. At the centre
    // the response is a * a: a gain of 4 gives a = 2 and a peak of 4. A gain of 1 makes numerator
    // and denominator equal, so the signal passes unchanged.
    BiquadCoefficients makePeak (double fs, double f, double q, double gain) noexcept
    {
        const double a = std::sqrt (gain), w = angularFrequency (fs, f);
        const double alpha = std::sin (w) / (2.0 * q), c = std::cos (w), n = 1.0 / (1.0 + alpha / a);
        return { (1.0 + alpha * a) * n, -2.0 * c * n, (1.0 - alpha * a) * n, -2.0 * c * n, (1.0 - alpha / a) * n };
    }

    // The full gain a * a is reached at DC and the response returns to 1 at Nyquist.
    BiquadCoefficients makeLowShelf (double fs, double f, double q, double gain) noexcept
    {
        const double a = std::sqrt (gain), w = angularFrequency (fs, f);
        const double s = std::sin (w) * std::sqrt (a) / q, c = std::cos (w);
        const double n = 1.0 / ((a + 1.0) + (a - 1.0) * c + s);
        return { a * ((a + 1.0) - (a - 1.0) * c + s) * n, 2.0 * a * ((a - 1.0) - (a + 1.0) * c) * n,
                 a * ((a + 1.0) - (a - 1.0) * c - s) * n, -2.0 * ((a - 1.0) + (a + 1.0) * c) * n,
                 ((a + 1.0) + (a - 1.0) * c - s) * n };
    }

    // The low shelf with the sign of the cosine terms turned: unity at DC, the full gain at
    // Nyquist.
    BiquadCoefficients makeHighShelf (double fs, double f, double q, double gain) noexcept
    {
        const double a = std::sqrt (gain), w = angularFrequency (fs, f);
        const double s = std::sin (w) * std::sqrt (a) / q, c = std::cos (w);
        const double n = 1.0 / ((a + 1.0) - (a - 1.0) * c + s);
        return { a * ((a + 1.0) + (a - 1.0) * c + s) * n, -2.0 * a * ((a - 1.0) + (a + 1.0) * c) * n,
                 a * ((a + 1.0) + (a - 1.0) * c - s) * n, 2.0 * ((a - 1.0) - (a + 1.0) * c) * n,
                 ((a + 1.0) - (a - 1.0) * c - s) * n };
    }
} // namespace BiquadDesign

//==============================================================================
void CrossfadingBiquadCascade::prepare (int channels, int numSections)
{
    numChannels = channels;
    if (static_cast<std::size_t> (channels) == newCascades.size())
        return;

    newCascades.assign (static_cast<std::size_t> (channels),
                        std::vector<BiquadSection> (static_cast<std::size_t> (std::max (0, numSections)), identityBiquadSection));
    // Both cascades need the same shape, because process walks them by the same indices and copies
    // one over the other after a fade.
    currentCascades = newCascades;
    sectionCount = std::max (0, numSections);
    pendingSections.reserve (static_cast<std::size_t> (std::max (0, numSections)));
}

// Waits for the lock, so it belongs off the audio thread. A set that process has not collected yet
// is replaced, and the flag is raised only once the list is complete.
void CrossfadingBiquadCascade::setSections (const std::vector<BiquadCoefficients>& sections)
{
    const std::lock_guard<std::mutex> guard (lock);
    pendingSections.clear();
    for (const auto& c : sections)
        pendingSections.emplace_back (c);
    pending.store (true);
}

void CrossfadingBiquadCascade::addPendingSection (const BiquadCoefficients& section)
{
    pendingSections.emplace_back (section);
}

// The length counts samples per channel and stays in force for fades that process starts itself.
// Zero or less switches to the new cascade at once.
void CrossfadingBiquadCascade::beginCrossfade (int length) noexcept
{
    crossfadeLength = length;
    position = 0;
    crossfading = true;
}

void CrossfadingBiquadCascade::process (const ChannelBlock& block) noexcept
{
    // Never waits: if a setter holds the lock, the set is picked up in a later block. Requiring
    // position 0 keeps a running fade from having its target replaced halfway.
    const bool locked = lock.try_lock();
    if (locked && pending.load() && position == 0)
    {
        // A set longer than the prepared cascade is cut to its length: growing the lists here
        // would allocate on the audio thread.
        const auto capacity = newCascades.empty() ? std::size_t { 0 } : newCascades.front().size();
        pendingCount = static_cast<std::int64_t> (std::min (pendingSections.size(), capacity));
        for (auto& cascade : newCascades)
            for (std::size_t s = 0; s < cascade.size(); ++s)
                cascade[s] = static_cast<std::int64_t> (s) < pendingCount ? pendingSections[s] : identityBiquadSection;
        pending.store (false);
        crossfading = true;
    }

    const auto channels = std::min<std::uint32_t> (block.numChannels, static_cast<std::uint32_t> (currentCascades.size()));
    if (crossfading)
    {
        // The longer of the two sets decides. Going from 4 sections to 2 runs four stages on both
        // sides, the new side filling its last two with identity sections.
        const auto count = static_cast<std::size_t> (std::max (sectionCount, pendingCount));
        std::int32_t p = position;
        for (std::uint32_t ch = 0; ch < channels; ++ch)
        {
            auto& current = currentCascades[ch];
            auto& next = newCascades[ch];
            float* x = block.getChannelPointer (ch);
            // Each channel starts from the same position, so they fade in step; the shared
            // position moves on only after the loop.
            p = position;
            for (std::uint64_t i = 0; i < block.numSamples; ++i)
            {
                float oldValue = x[i], newValue = x[i];
                for (std::size_t s = 0; s < count && s < current.size(); ++s)
                {
                    current[s].tick (oldValue);
                    next[s].tick (newValue);
                }
                // A length of 4 gives weights 0, 0.25, 0.5 and 0.75, then stays at 1 for the rest
                // of the block.
                const float h = crossfadeLength > 0 ? static_cast<float> (p) / static_cast<float> (crossfadeLength) : 1.0f;
                x[i] = (1.0f - h) * oldValue + h * newValue;
                if (p < crossfadeLength)
                    ++p;
            }
        }
        position = p;
    }
    else
    {
        for (std::uint32_t ch = 0; ch < channels; ++ch)
            for (std::int64_t s = 0; s < sectionCount && s < static_cast<std::int64_t> (currentCascades[ch].size()); ++s)
                currentCascades[ch][static_cast<std::size_t> (s)].processInPlace (block.getChannelPointer (ch), static_cast<int> (block.numSamples));
    }

    // The copy carries the filter states along with the coefficients, so the next block continues
    // where the new cascade stopped. It reuses the existing storage and allocates nothing.
    // Position 0 lets a waiting set be collected.
    if (crossfading && position >= crossfadeLength)
    {
        for (std::size_t ch = 0; ch < currentCascades.size(); ++ch)
            std::copy (newCascades[ch].begin(), newCascades[ch].end(), currentCascades[ch].begin());
        sectionCount = pendingCount;
        position = 0;
        crossfading = false;
    }

    if (locked)
        lock.unlock();
}

//==============================================================================
BandLimitFilter::BandLimitFilter (float fs, int numChannels) : sampleRate (fs), highCut (0.35f * fs)
{
    // Has to run before setNumChannels, which hands the coefficient objects to the filters it
    // creates.
    design();
    setNumChannels (numChannels);
}

// Rebuilds the filters, so it allocates and drops their history.
void BandLimitFilter::setNumChannels (int numChannels)
{
    highPass.clear();
    lowPass.clear();
    for (int c = 0; c < std::max (0, numChannels); ++c)
    {
        highPass.emplace_back (highPassCoefficients);
        lowPass.emplace_back (lowPassCoefficients);
    }
    reset();
}

// The stored cutoffs stay in Hz; only design limits them. A high cut of 16800 Hz is used as about
// 10804 Hz at a rate of 22050 and comes back in full at 48000.
void BandLimitFilter::setSampleRate (float fs)
{
    sampleRate = fs;
    design();
}

void BandLimitFilter::setLowCut (float f)
{
    lowCut = std::max (f, 30.0f);
    design();
}

void BandLimitFilter::setHighCut (float f)
{
    highCut = std::min (f, 0.45f * sampleRate);
    design();
}

// Stores the values without the limits of the single setters: a low cut of 10 becomes 30 through
// setLowCut, but 20 here, through the floor in design.
void BandLimitFilter::setCutoffs (float low, float high)
{
    lowCut = low;
    highCut = high;
    design();
}

// Same formulas as makeHighPass and makeLowPass with 1 / q = sqrt2, the Butterworth response.
// Creates new coefficient objects, so it allocates.
void BandLimitFilter::design()
{
    constexpr float sqrt2 = 1.4142135f;
    const float pi = juce::MathConstants<float>::pi;
    {
        const float f = std::max (lowCut, 20.0f);
        const float k = std::tan (pi * f / sampleRate), n = 1.0f / (1.0f + sqrt2 * k + k * k);
        highPassCoefficients = new juce::dsp::IIR::Coefficients<float> (n, -2.0f * n, n, 1.0f, 2.0f * n * (k * k - 1.0f), n * (1.0f - sqrt2 * k + k * k));
    }
    {
        const float f = std::clamp (highCut, 20.0f, 0.49f * sampleRate);
        const float v = 1.0f / std::tan (pi * f / sampleRate), n = 1.0f / (1.0f + sqrt2 * v + v * v);
        lowPassCoefficients = new juce::dsp::IIR::Coefficients<float> (n, 2.0f * n, n, 1.0f, 2.0f * n * (1.0f - v * v), n * (1.0f - sqrt2 * v + v * v));
    }
    // Only the pointers change, so the filters keep their state across a new design.
    for (auto& filter : highPass)
        filter.coefficients = highPassCoefficients;
    for (auto& filter : lowPass)
        filter.coefficients = lowPassCoefficients;
}

void BandLimitFilter::process (const ChannelBlock& block) noexcept
{
    // Channels beyond the prepared number are left unfiltered.
    const auto channels = std::min<std::size_t> (block.numChannels, highPass.size());
    for (std::size_t c = 0; c < channels; ++c)
    {
        float* x = block.getChannelPointer (static_cast<std::uint32_t> (c));
        // JUCE's filter flushes every state of magnitude up to 1e-8 to zero after a block, so a
        // silent input settles to exact zeros instead of denormals.
        juce::dsp::AudioBlock<float> channel (&x, 1, static_cast<std::size_t> (block.numSamples));
        highPass[c].process (juce::dsp::ProcessContextReplacing<float> (channel));
        lowPass[c].process (juce::dsp::ProcessContextReplacing<float> (channel));
    }
}

void BandLimitFilter::reset() noexcept
{
    for (auto& filter : highPass)
        filter.reset();
    for (auto& filter : lowPass)
        filter.reset();
}
} // namespace zuvo::dsp
