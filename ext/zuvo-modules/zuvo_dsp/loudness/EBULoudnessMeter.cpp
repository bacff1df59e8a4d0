/*
 * Measures the loudness and peak level of an audio stream and gathers the values into integrated
 * loudness and loudness range. The input is cut into 100 ms blocks twice: raw samples for the
 * peak, a K-weighted copy for the power. Each finished block puts a 400 ms and a 3 s value into
 * rings, which the meter drains in the same process call to inform listeners and, while measuring,
 * fill two histograms. Results reach other threads through a ring of atomic slots. The channel
 * layout must be in the spec before prepare.
 */
namespace zuvo::dsp
{
namespace LoudnessMeterSpecIds
{
    const juce::Identifier channelLayout { "LoudnessMeter_ChannelLayout_SpecId" };
} // namespace LoudnessMeterSpecIds

namespace
{
    // Converts a weighted mean square to loudness with the -0.691 offset of ITU-R BS.1770: 0.01
    // gives -20.691. Zero and not-a-number powers fail the comparison and give silentLoudness.
    float powerToLoudness (float power) noexcept
    {
        return power > 0.0f ? 10.0f * std::log10 (power + FLT_MIN) - 0.691f : silentLoudness;
    }

    std::uint64_t samplesFor (double seconds, double sampleRate) noexcept
    {
        return static_cast<std::uint64_t> (std::max (1.0, std::nearbyint (seconds * sampleRate)));
    }

    /** The channel types the process spec carries; an absent layout gives none (no channel measured). */
    juce::AudioChannelSet::ChannelType channelTypeOf (const ProcessSpec& spec, std::uint32_t channel)
    {
        const auto layout = spec.getExtraValue (LoudnessMeterSpecIds::channelLayout);
        if (const auto* types = layout.getArray(); types != nullptr && channel < static_cast<std::uint32_t> (types->size()))
            return static_cast<juce::AudioChannelSet::ChannelType> (static_cast<int> ((*types)[static_cast<int> (channel)]));
        return juce::AudioChannelSet::unknown;
    }

    bool isWeighted (juce::AudioChannelSet::ChannelType type) noexcept { return loudnessChannelWeights.contains (type); }
} // namespace

//==============================================================================
BiquadCoefficients KWeightingFilter::shelfCoefficients (double fs) noexcept
{
    // The gain and Q are the single-precision values of +4 dB and 1/sqrt(2); the filter is then
    // the same whether designed here or by the general shelf formula.
    const double a = std::sqrt (static_cast<double> (1.5848932266235352f));
    const double q = static_cast<double> (0.7071067690849304f);
    const double w = juce::MathConstants<double>::twoPi * 1500.0 / fs;
    // The usual audio-EQ cookbook high shelf, with a as the square root of the amplitude gain: the
    // response runs from 1 at 0 Hz to a * a, about 1.585, at half the sample rate.
    const double c = std::cos (w), s = std::sin (w), d = s * std::sqrt (a) / q;
    const double a0 = (a + 1.0) - (a - 1.0) * c + d;
    return { a * ((a + 1.0) + (a - 1.0) * c + d) / a0, -2.0 * a * ((a - 1.0) + (a + 1.0) * c) / a0,
             a * ((a + 1.0) + (a - 1.0) * c - d) / a0, 2.0 * ((a - 1.0) - (a + 1.0) * c) / a0,
             ((a + 1.0) - (a - 1.0) * c - d) / a0 };
}

// Bilinear high-pass with a double zero at 0 Hz. The denominator 1 + 2k + k * k is (1 + k)
// squared, so both poles meet at (1 - k) / (1 + k), which is about 0.995 at 48000 Hz.
BiquadCoefficients KWeightingFilter::highPassCoefficients (double fs) noexcept
{
    const double k = std::tan (juce::MathConstants<double>::pi * 38.0 / fs);
    const double n = 1.0 / (1.0 + 2.0 * k + k * k);
    return { n, -2.0 * n, n, 2.0 * n * (k * k - 1.0), n * (1.0 - 2.0 * k + k * k) };
}

void KWeightingFilter::prepare (const ProcessSpec& newSpec)
{
    spec = newSpec;
    const auto shelf = shelfCoefficients (spec.sampleRate);
    const auto highPass = highPassCoefficients (spec.sampleRate);
    sections.assign (spec.numChannels, { BiquadSection (shelf), BiquadSection (highPass) });
}

// Each input sample is read before its output is written, so both blocks may share memory. The
// value stays in double between the two sections.
void KWeightingFilter::process (const ChannelBlock& input, const ChannelBlock& output) noexcept
{
    const auto channels = std::min<std::size_t> ({ input.numChannels, output.numChannels, sections.size() });
    const auto n = std::min (input.numSamples, output.numSamples);
    for (std::size_t c = 0; c < channels; ++c)
    {
        const float* x = input.getChannelPointer (static_cast<std::uint32_t> (c));
        float* y = output.getChannelPointer (static_cast<std::uint32_t> (c));
        auto& [shelf, highPass] = sections[c];
        for (std::uint64_t i = 0; i < n; ++i)
        {
            // One infinite or not-a-number sample would stay in the recursive states for good, so
            // it enters as 0.
            double v = std::isfinite (x[i]) ? static_cast<double> (x[i]) : 0.0;
            shelf.tick (v);
            highPass.tick (v);
            y[i] = static_cast<float> (v);
        }

        // Finite input can still overflow the states. An infinity or not-a-number survives the
        // sum, so one test covers all four. The block may already hold bad output by then, hence
        // all of it is silenced.
        if (! std::isfinite (shelf.state1 + shelf.state2 + highPass.state1 + highPass.state2))
        {
            shelf.resetState();
            highPass.resetState();
            std::fill (y, y + n, 0.0f);
        }
    }
}

void KWeightingFilter::reset() noexcept
{
    for (auto& pair : sections)
        for (auto& section : pair)
            section.resetState();
}

//==============================================================================
void LoudnessBlockProcessorBase::prepareRings (std::uint32_t numChannels, std::uint64_t length, std::uint32_t maximumBlockSize)
{
    blockLength = std::max<std::uint64_t> (1, length);
    frame.setSize (numChannels, blockLength);
    filled = 0;
    // The most blocks one call can complete, plus 2: blocks of 4800 and a maximum of 512 give 1 +
    // 2 = 3. One slot must stay free, because equal read and write positions mean an empty ring.
    const auto capacity = (static_cast<std::uint64_t> (maximumBlockSize) + blockLength - 1) / blockLength + 2;
    momentaryRing.assign (capacity, 0.0f);
    threeSecondRing.assign (capacity, 0.0f);
    ringWrite = momentaryRead = threeSecondRead = 0;
    subBlockPosition = 0;
    resetRequested.store (false);
}

// The capacity is added first so that the unsigned difference cannot wrap: write 1, read 2 and
// capacity 3 give (1 + 3 - 2) % 3 = 2 unread values.
std::size_t LoudnessBlockProcessorBase::numUnreadMomentary() const noexcept
{
    const auto capacity = momentaryRing.size();
    return capacity == 0 ? 0 : (ringWrite + capacity - momentaryRead) % capacity;
}

std::size_t LoudnessBlockProcessorBase::numUnreadThreeSecond() const noexcept
{
    const auto capacity = threeSecondRing.size();
    return capacity == 0 ? 0 : (ringWrite + capacity - threeSecondRead) % capacity;
}

// Does not check for an empty ring: the caller must first see a count above 0 from
// numUnreadMomentary.
float LoudnessBlockProcessorBase::readMomentary() noexcept
{
    const float v = momentaryRing[momentaryRead];
    momentaryRead = (momentaryRead + 1) % momentaryRing.size();
    return v;
}

float LoudnessBlockProcessorBase::readThreeSecond() noexcept
{
    const float v = threeSecondRing[threeSecondRead];
    threeSecondRead = (threeSecondRead + 1) % threeSecondRing.size();
    return v;
}

void LoudnessBlockProcessorBase::discardOutput() noexcept
{
    momentaryRead = threeSecondRead = ringWrite;
}

// One write position serves both rings, so the two values of a block share an index. The writer
// ignores the readers: the rings must be drained after each call of at most the prepared size, or
// a full lap would look empty.
void LoudnessBlockProcessorBase::pushValues (float momentary, float threeSecond) noexcept
{
    if (momentaryRing.empty())
        return;
    momentaryRing[ringWrite] = momentary;
    threeSecondRing[ringWrite] = threeSecond;
    ringWrite = (ringWrite + 1) % momentaryRing.size();
}

// Collects input in frame and calls onBlock whenever blockLength samples are complete. With a
// length of 4800 and 4700 held, 512 new samples finish one block with the first 100 and leave 412
// for the next.
template <typename BlockFunction>
void LoudnessBlockProcessorBase::pushBlock (const ChannelBlock& input, BlockFunction&& onBlock) noexcept
{
    // A reset takes effect here, on the pushing thread, by dropping the partly filled block.
    if (resetRequested.exchange (false))
    {
        frame.clear();
        filled = 0;
    }

    const auto channels = std::min (input.numChannels, frame.getNumChannels());
    std::uint64_t done = 0;
    while (done < input.numSamples && blockLength > 0)
    {
        const auto take = std::min (blockLength - filled, input.numSamples - done);
        for (std::uint32_t c = 0; c < channels; ++c)
            std::copy_n (input.getChannelPointer (c) + done, take, frame.channel (c) + filled);
        filled += take;
        done += take;
        if (filled == blockLength)
        {
            onBlock (frame.block());
            filled = 0;
        }
    }
}

//==============================================================================
void LoudnessBlockProcessor::prepare (const ProcessSpec& spec, std::uint64_t length)
{
    prepareRings (spec.numChannels, length, spec.maximumBlockSize);
    subBlocks.fill (0.0f);
    weights.assign (spec.numChannels, 0.0f);
    for (std::uint32_t c = 0; c < spec.numChannels; ++c)
        if (const auto type = channelTypeOf (spec, c); isWeighted (type))
            weights[c] = loudnessChannelWeights.at (type);
}

// Mean of the last four sub-blocks, 400 ms at the meter's block length. subBlockPosition is the
// slot written next, so k = 1 is the newest. After a reset, a single block of power 0.04 gives
// 0.04 / 4 = 0.01.
float LoudnessBlockProcessor::momentaryPower() const noexcept
{
    float sum = 0.0f;
    for (std::size_t k = 1; k <= 4; ++k)
        sum += subBlocks[(subBlockPosition + subBlocks.size() - k) % subBlocks.size()];
    return sum * 0.25f;
}

float LoudnessBlockProcessor::getMomentaryValue() const noexcept { return powerToLoudness (momentaryPower()); }

float LoudnessBlockProcessor::getThreeSecondValue() const noexcept
{
    float sum = 0.0f;
    for (const auto v : subBlocks)
        sum += v;
    return powerToLoudness (sum / static_cast<float> (subBlocks.size()));
}

// Sums weight times mean square over the channels; weight 0 excludes a channel. A full-scale sine
// at weight 1 contributes 0.5. The position advances before the values are pushed, so they include
// the new block.
void LoudnessBlockProcessor::process (const ChannelBlock& weightedInput) noexcept
{
    pushBlock (weightedInput, [this] (const SampleBlock<float>& block) {
        double power = 0.0;
        for (std::uint32_t c = 0; c < block.numChannels && c < weights.size(); ++c)
        {
            if (weights[c] == 0.0f)
                continue;
            const float* x = block.getChannelPointer (c);
            double squares = 0.0;
            for (std::uint64_t i = 0; i < block.numSamples; ++i)
                squares += static_cast<double> (x[i]) * static_cast<double> (x[i]);
            power += static_cast<double> (weights[c]) * squares / static_cast<double> (block.numSamples);
        }
        // A block whose power overflowed float is not a loudness: it counts as silence.
        const auto value = static_cast<float> (power);
        subBlocks[subBlockPosition] = std::isfinite (value) ? value : 0.0f;
        subBlockPosition = (subBlockPosition + 1) % subBlocks.size();
        pushValues (getMomentaryValue(), getThreeSecondValue());
    });
}

// The partly filled block is left to the next pushBlock; the powers and unread values go at once,
// so this belongs on the thread that runs process.
void LoudnessBlockProcessor::reset() noexcept
{
    requestReset();
    discardOutput();
    subBlocks.fill (0.0f);
    subBlockPosition = 0;
}

//==============================================================================
void PeakBlockProcessor::prepare (const ProcessSpec& spec, std::uint64_t length)
{
    prepareRings (spec.numChannels, length, spec.maximumBlockSize);
    subBlocks.fill (-200.0f);
    // One bit per channel, 32 to a word, rounded up: 33 channels need two words, and channel 32 is
    // bit 0 of word 1.
    mask.assign ((spec.numChannels + 31) / 32, 0u);
    for (std::uint32_t c = 0; c < spec.numChannels; ++c)
        if (isWeighted (channelTypeOf (spec, c)))
            mask[c / 32] |= 1u << (c % 32);
}

bool PeakBlockProcessor::isChannelMetered (std::uint32_t channel) const noexcept
{
    return channel / 32 < mask.size() && (mask[channel / 32] & (1u << (channel % 32))) != 0;
}

float PeakBlockProcessor::getMomentaryValue() const noexcept
{
    float m = -200.0f;
    for (std::size_t k = 1; k <= 4; ++k)
        m = std::max (m, subBlocks[(subBlockPosition + subBlocks.size() - k) % subBlocks.size()]);
    return m;
}

float PeakBlockProcessor::getThreeSecondValue() const noexcept
{
    return *std::max_element (subBlocks.begin(), subBlocks.end());
}

void PeakBlockProcessor::process (const ChannelBlock& input) noexcept
{
    pushBlock (input, [this] (const SampleBlock<float>& block) {
        float peak = -200.0f;
        for (std::uint32_t c = 0; c < block.numChannels; ++c)
        {
            if (! isChannelMetered (c))
                continue;
            const float* x = block.getChannelPointer (c);
            float low = 0.0f, high = 0.0f;
            for (std::uint64_t i = 0; i < block.numSamples; ++i)
            {
                // Not-a-number and infinite samples are no level: they are passed over.
                if (! std::isfinite (x[i]))
                    continue;
                low = std::min (low, x[i]);
                high = std::max (high, x[i]);
            }
            // Silence would give 20 log10 of the smallest float; every value floors at -200.
            const float m = std::max (-low, high);
            peak = std::max (peak, 20.0f * std::log10 (m + FLT_MIN));
        }
        subBlocks[subBlockPosition] = peak;
        subBlockPosition = (subBlockPosition + 1) % subBlocks.size();
        pushValues (getMomentaryValue(), getThreeSecondValue());
    });
}

void PeakBlockProcessor::reset() noexcept
{
    requestReset();
    discardOutput();
    subBlocks.fill (-200.0f);
    subBlockPosition = 0;
}

//==============================================================================
EBULoudnessMeter::EBULoudnessMeter()
    : integratedHistogram (createLoudnessHistogram()), rangeHistogram (createLoudnessHistogram())
{
}

// Must run before prepare gets the same spec, since the processors read the layout only while
// preparing.
void EBULoudnessMeter::setChannelLayout (const juce::AudioChannelSet& layout, ProcessSpec& spec)
{
    juce::Array<juce::var> types;
    for (int c = 0; c < layout.size(); ++c)
        types.add (static_cast<int> (layout.getTypeOfChannel (c)));
    spec.setExtraValue (LoudnessMeterSpecIds::channelLayout, types);
}

void EBULoudnessMeter::prepare (const ProcessSpec& spec)
{
    ProcessSpec scalar = spec;
    // A packed spec counts registers of four lanes, so the real channel count travels as an extra
    // value: 6 channels arrive as 2 registers with a scalar count of 6. The processors are
    // prepared with the scalar count.
    const bool packed = spec.hasExtraValue (SIMDProcessSpecIds::scalarNumChannels);
    if (packed)
        scalar.numChannels = static_cast<std::uint32_t> (std::max (0, spec.getExtraInt (SIMDProcessSpecIds::scalarNumChannels)));

    // Both processors get the same block length, which keeps their rings in step: processPiece
    // counts the loudness values and reads as many peaks.
    const auto blockLength = samplesFor (0.1, spec.sampleRate);
    peakProcessor.prepare (scalar, blockLength);
    kWeighting.prepare (scalar);
    loudnessProcessor.prepare (scalar, blockLength);
    weightedBuffer.setSize (scalar.numChannels, scalar.maximumBlockSize);
    scalarChannels = scalar.numChannels;
    if (packed)
    {
        unpackedInput.setSize (scalar.numChannels, scalar.maximumBlockSize);
        const auto lanes = static_cast<std::uint64_t> (spec.numChannels) * 4;
        unpackScratch.assign ((lanes > scalar.numChannels ? lanes - scalar.numChannels : 0) * scalar.maximumBlockSize, 0.0f);
    }
    maximumBlockSize = scalar.maximumBlockSize;
    sampleRate = spec.sampleRate;
    momentaryValuesSinceReset = shortTermValuesSinceReset = 0;
}

// An inactive meter or empty block returns before the reset flag is read, so a reset waits for the
// next block really processed. With a maximumBlockSize of 0 the loop below would never advance.
void EBULoudnessMeter::process (const ChannelBlock& block) noexcept
{
    if (block.isEmpty() || ! active || maximumBlockSize == 0)
        return;

    if (resetRequested.exchange (false))
        reset();

    // Pieces of at most the prepared size: the weighted buffer and the output rings are sized
    // for that, and a longer host block must not overrun them.
    for (std::uint64_t done = 0; done < block.numSamples; done += maximumBlockSize)
        processPiece (block.getSubBlock (done, maximumBlockSize));
}

void EBULoudnessMeter::processPiece (const ChannelBlock& block) noexcept
{
    peakProcessor.process (block);

    auto weighted = weightedBuffer.block (block.numSamples);
    const ChannelBlock weightedView (weighted.channels, weighted.numChannels, 0, weighted.numSamples);
    kWeighting.process (block, weightedView);
    loudnessProcessor.process (weightedView);

    // Read once per piece, so a start or stop from another thread cannot split the treatment of
    // its values.
    measuringThisBlock = measuring.load();

    // The momentary loop must come first: it advances measuredSamples, from which the short-term
    // loop derives measuredSeconds. The counts come from the loudness side; peakProcessor has seen
    // the same samples and holds equally many values.
    for (auto n = loudnessProcessor.numUnreadMomentary(); n > 0; --n)
        consumeMomentaryValue();
    for (auto n = loudnessProcessor.numUnreadThreeSecond(); n > 0; --n)
        consumeShortTermValue();
}

void EBULoudnessMeter::processPacked (const PackedBlock& block) noexcept
{
    if (block.isEmpty() || unpackedInput.getNumChannels() == 0)
        return;

    for (std::uint64_t done = 0; done < block.numSamples; done += maximumBlockSize)
    {
        const auto piece = block.getSubBlock (done, maximumBlockSize);
        for (std::uint32_t c = 0; c < scalarChannels; ++c)
        {
            if (c / 4 >= piece.numChannels)
                break;
            // Channel c sits in lane c % 4 of register c / 4: channel 5 is lane 1 of register 1.
            const FloatLanes* source = piece.getChannelPointer (c / 4);
            float* destination = unpackedInput.channel (c);
            for (std::uint64_t i = 0; i < piece.numSamples; ++i)
                destination[i] = source[i].get (c % 4);
        }
        auto view = unpackedInput.block (piece.numSamples);
        process (ChannelBlock (view.channels, view.numChannels, 0, view.numSamples));
    }
}

// Listeners are informed whether or not a measurement runs, and inside process, so their work
// happens on the processing thread. Peak to loudness is a difference of decibels: -1 against -14
// gives 13.
void EBULoudnessMeter::consumeMomentaryValue() noexcept
{
    momentaryPeak = peakProcessor.readMomentary();
    momentaryLoudness = loudnessProcessor.readMomentary();
    momentaryPeakToLoudness = momentaryPeak - momentaryLoudness;
    callListenersBackwards (listeners, [this] (Listener& l) { l.momentaryLoudnessChanged (*this, momentaryLoudness); });
    callListenersBackwards (listeners, [this] (Listener& l) { l.momentaryPeakChanged (*this, momentaryPeak); });
    callListenersBackwards (listeners, [this] (Listener& l) { l.momentaryPeakToLoudnessChanged (*this, momentaryPeakToLoudness); });
    // Stops at 4, so it cannot overflow. It counts from the last prepare or reset, not from the
    // start of measuring: a meter already running adds its first measured value at once, while a
    // reset leaves out three values.
    momentaryValuesSinceReset = std::min<std::uint32_t> (momentaryValuesSinceReset + 1, 4);
    if (measuringThisBlock)
    {
        // Only whole 400 ms windows are gating blocks: a window still partly made of the silence
        // before the first block would pull the integrated loudness down.
        if (momentaryValuesSinceReset >= 4)
            addToIntegratedHistogram();
        // Blocks kept out of the histogram count too: ten blocks of 4800 samples at 48000 Hz make
        // 1 second.
        measuredSamples += loudnessProcessor.getBlockLength();
    }
}

void EBULoudnessMeter::consumeShortTermValue() noexcept
{
    shortTermPeak = peakProcessor.readThreeSecond();
    shortTermLoudness = loudnessProcessor.readThreeSecond();
    shortTermPeakToLoudness = shortTermPeak - shortTermLoudness;
    callListenersBackwards (listeners, [this] (Listener& l) { l.shortTermLoudnessChanged (*this, shortTermLoudness); });
    callListenersBackwards (listeners, [this] (Listener& l) { l.shortTermPeakChanged (*this, shortTermPeak); });
    callListenersBackwards (listeners, [this] (Listener& l) { l.shortTermPeakToLoudnessChanged (*this, shortTermPeakToLoudness); });
    shortTermValuesSinceReset = std::min<std::uint32_t> (shortTermValuesSinceReset + 1, 30);
    if (! measuringThisBlock)
        return;

    // As above: a constant programme must have no loudness range, so the rising short-term
    // values of the first 3 s are not part of the distribution.
    if (shortTermValuesSinceReset >= 30)
        addToRangeHistogram();
    // Stored before evaluate, which reads it back for the duration and the one-minute flag.
    measuredSeconds.store (sampleRate > 0.0 ? static_cast<float> (static_cast<double> (measuredSamples) / sampleRate) : 0.0f);
    const auto results = evaluate();
    callListenersBackwards (listeners, [this, &results] (Listener& l) { l.loudnessResultsChanged (*this, results); });
    // Comes after the listener calls, so a listener asking getLatestResults from
    // loudnessResultsChanged still gets the previous results.
    publish (results);
}

void EBULoudnessMeter::addToIntegratedHistogram() noexcept
{
    integratedHistogram->add (momentaryLoudness, 1.0f);
}

void EBULoudnessMeter::addToRangeHistogram() noexcept
{
    rangeHistogram->add (shortTermLoudness, 1.0f);
}

LoudnessResults EBULoudnessMeter::evaluate() const
{
    const float seconds = measuredSeconds.load();
    return { evaluateLoudness (*integratedHistogram), loudnessRange (*rangeHistogram), seconds >= 60.0f, seconds };
}

// Hands results over without a lock. The fields go into the slot after the last one written, and
// storing the index afterwards makes them visible to a reader that loads it. Sixteen slots are
// used in turn, 15 going back to 0, so a slot is rewritten only after fifteen further
// publications. The separate load and store of mailboxWrite allow only one publishing thread.
void EBULoudnessMeter::publish (const LoudnessResults& results) noexcept
{
    const auto next = [] (std::int64_t i) { return i == 15 ? std::int64_t { 0 } : i + 1; };
    const auto slot = next (mailboxWrite.load());
    auto& box = resultsMailbox[static_cast<std::size_t> (slot)];
    box.integratedLoudness.store (results.integratedLoudness, std::memory_order_relaxed);
    box.loudnessRange.store (results.loudnessRange, std::memory_order_relaxed);
    box.atLeastOneMinute.store (results.atLeastOneMinute, std::memory_order_relaxed);
    box.measuredSeconds.store (results.measuredSeconds, std::memory_order_relaxed);
    mailboxWrite.store (slot);
    mailboxRead.store (slot);
}

// Called by process on its own thread. measuring is left alone, so a running measurement goes on
// from zero. The mailbox is not cleared: getLatestResults returns the old results until the next
// measured short-term value is published.
void EBULoudnessMeter::reset() noexcept
{
    peakProcessor.reset();
    kWeighting.reset();
    loudnessProcessor.reset();
    momentaryLoudness = shortTermLoudness = momentaryPeak = shortTermPeak = -200.0f;
    momentaryPeakToLoudness = shortTermPeakToLoudness = 0.0f;
    // Only this thread adds to the histograms, so the clears never wait here.
    integratedHistogram->clear();
    rangeHistogram->clear();
    measuredSamples = 0;
    measuredSeconds.store (0.0f);
    momentaryValuesSinceReset = shortTermValuesSinceReset = 0;
    callListenersBackwards (listeners, [this] (Listener& l) { l.measurementReset (*this); });
}

// Keeps the histograms and measured time, so a start after a stop continues the earlier
// measurement.
void EBULoudnessMeter::startMeasurement()
{
    measuring.store (true);
    callListenersBackwards (listeners, [this] (Listener& l) { l.measurementStarted (*this); });
}

// Returns what was last published; a piece in progress has its own copy of the flag and may still
// publish afterwards.
LoudnessResults EBULoudnessMeter::stopMeasurement()
{
    measuring.store (false);
    callListenersBackwards (listeners, [this] (Listener& l) { l.measurementStopped (*this); });
    return getLatestResults();
}

// The clearing waits for process, which also wipes values added in the meantime. measurementReset
// can therefore reach listeners after measurementStarted.
void EBULoudnessMeter::restartMeasurement()
{
    measuring.store (false);
    callListenersBackwards (listeners, [this] (Listener& l) { l.measurementStopped (*this); });
    resetRequested.store (true);
    measuring.store (true);
    callListenersBackwards (listeners, [this] (Listener& l) { l.measurementStarted (*this); });
}

void EBULoudnessMeter::resetAndStartMeasurement()
{
    resetRequested.store (true);
    measuring.store (true);
    callListenersBackwards (listeners, [this] (Listener& l) { l.measurementStarted (*this); });
}

LoudnessResults EBULoudnessMeter::getLatestResults() const noexcept
{
    const auto& box = resultsMailbox[static_cast<std::size_t> (mailboxRead.load())];
    return { box.integratedLoudness.load (std::memory_order_relaxed), box.loudnessRange.load (std::memory_order_relaxed),
             box.atLeastOneMinute.load (std::memory_order_relaxed), box.measuredSeconds.load (std::memory_order_relaxed) };
}

// Evaluates the histograms on the spot instead of reading the mailbox. The results are returned
// but not published.
LoudnessResults EBULoudnessMeter::computeResults() noexcept
{
    measuredSeconds.store (sampleRate > 0.0 ? static_cast<float> (static_cast<double> (measuredSamples) / sampleRate) : 0.0f);
    return evaluate();
}

float EBULoudnessMeter::getIntegratedLoudness() const { return evaluateLoudness (*integratedHistogram); }

float EBULoudnessMeter::getLoudnessRange() const { return loudnessRange (*rangeHistogram); }
} // namespace zuvo::dsp
