#pragma once

#include "../containers/ChannelBlock.h"
#include "../containers/SampleBlock.h"
#include "../filters/Biquad.h"
#include "../processing/ProcessSpec.h"
#include "../statistics/Histogram.h"
#include "../statistics/LoudnessAlgorithms.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace zuvo::dsp
{
namespace LoudnessMeterSpecIds
{
    /** Array of juce::AudioChannelSet::ChannelType values, element i for channel i. */
    extern const juce::Identifier channelLayout;
} // namespace LoudnessMeterSpecIds

/** Summary of a measurement, published after every short-term value. */
struct LoudnessResults
{
    float integratedLoudness = -200.0f;
    float loudnessRange = -70.0f;
    bool atLeastOneMinute = false;
    float measuredSeconds = 0.0f;
};

/** Per-channel K-weighting: a +4 dB high shelf at 1500 Hz, then a 38 Hz high-pass, each a
    double-precision section. */
class KWeightingFilter
{
public:
    /** Allocates. */
    void prepare (const ProcessSpec& spec);
    /** Filters the overlapping channels of `input` into `output`. A sample that is not finite
        enters as 0, and a channel whose state ran off to infinity starts again from rest, so one
        bad sample never poisons the measurement. */
    void process (const ChannelBlock& input, const ChannelBlock& output) noexcept;
    void reset() noexcept;

    static BiquadCoefficients shelfCoefficients (double sampleRate) noexcept;
    static BiquadCoefficients highPassCoefficients (double sampleRate) noexcept;

private:
    ProcessSpec spec;
    std::vector<std::array<BiquadSection, 2>> sections;
};

/** Shared part of the two block processors: collects input into 100 ms blocks and keeps the
    last 30 block values (3 s) and two output rings of derived values. */
class LoudnessBlockProcessorBase
{
public:
    /** Capacity of each output ring: every block one host block can complete, plus one free slot. */
    void prepareRings (std::uint32_t numChannels, std::uint64_t blockLength, std::uint32_t maximumBlockSize);

    void requestReset() noexcept { resetRequested.store (true); }
    std::uint64_t getBlockLength() const noexcept { return blockLength; }

    std::size_t numUnreadMomentary() const noexcept;
    std::size_t numUnreadThreeSecond() const noexcept;
    float readMomentary() noexcept;
    float readThreeSecond() noexcept;
    /** Marks every ring value as read. */
    void discardOutput() noexcept;

protected:
    template <typename BlockFunction>
    void pushBlock (const ChannelBlock& input, BlockFunction&& onBlock) noexcept;
    void pushValues (float momentary, float threeSecond) noexcept;

    std::array<float, 30> subBlocks {};
    std::size_t subBlockPosition = 0;
    SampleBuffer<float> frame;
    std::uint64_t filled = 0;
    std::uint64_t blockLength = 0;
    std::atomic<bool> resetRequested { false };

    std::vector<float> momentaryRing, threeSecondRing;
    std::size_t ringWrite = 0, momentaryRead = 0, threeSecondRead = 0;
};

/** Weighted mean-square power per 100 ms block; momentary and 3-second values are loudness. */
class LoudnessBlockProcessor : public LoudnessBlockProcessorBase
{
public:
    LoudnessBlockProcessor() { subBlocks.fill (0.0f); }
    void prepare (const ProcessSpec& spec, std::uint64_t blockLength);
    void process (const ChannelBlock& weightedInput) noexcept;
    void reset() noexcept;

    float getMomentaryValue() const noexcept;
    float getThreeSecondValue() const noexcept;
    const std::vector<float>& getChannelWeights() const noexcept { return weights; }

private:
    float momentaryPower() const noexcept;
    std::vector<float> weights;
};

/** Sample peak per 100 ms block in dBFS over the channels of the peak mask. */
class PeakBlockProcessor : public LoudnessBlockProcessorBase
{
public:
    PeakBlockProcessor() { subBlocks.fill (-200.0f); }
    void prepare (const ProcessSpec& spec, std::uint64_t blockLength);
    void process (const ChannelBlock& input) noexcept;
    void reset() noexcept;

    float getMomentaryValue() const noexcept;
    float getThreeSecondValue() const noexcept;
    bool isChannelMetered (std::uint32_t channel) const noexcept;

private:
    std::vector<std::uint32_t> mask;
};

/** Programme loudness after the broadcast loudness recommendation: momentary (400 ms), short-term
    (3 s), gated integrated loudness, loudness range, sample peaks over both windows and their
    peak-to-loudness ratios. Every value has the floor -200 (LUFS or dBFS).

    Threads: prepare allocates (never on the audio thread). process and reset run on the audio
    thread and neither lock nor allocate; listeners are called there. start/stop/reset requests
    may come from any thread (atomic flags: a reset runs at the start of the next process), and
    getLatestResults reads the newest summary from a lock-free mailbox on any thread. */
class EBULoudnessMeter : public LoudnessAlgorithms<LoudnessHistogram>
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void momentaryLoudnessChanged (EBULoudnessMeter&, float) {}
        virtual void shortTermLoudnessChanged (EBULoudnessMeter&, float) {}
        virtual void loudnessResultsChanged (EBULoudnessMeter&, const LoudnessResults&) {}
        virtual void measurementStarted (EBULoudnessMeter&) {}
        virtual void measurementStopped (EBULoudnessMeter&) {}
        virtual void shortTermPeakToLoudnessChanged (EBULoudnessMeter&, float) {}
        virtual void momentaryPeakToLoudnessChanged (EBULoudnessMeter&, float) {}
        virtual void momentaryPeakChanged (EBULoudnessMeter&, float) {}
        virtual void shortTermPeakChanged (EBULoudnessMeter&, float) {}
        virtual void measurementReset (EBULoudnessMeter&) {}
    };

    EBULoudnessMeter();
    virtual ~EBULoudnessMeter() = default;

    /** Stores the channel types of `layout` in the process spec (the meter weighs channels by type). */
    static void setChannelLayout (const juce::AudioChannelSet& layout, ProcessSpec& spec);

    void prepare (const ProcessSpec& spec);
    /** Planar float channels. A block longer than the prepared maximum is measured in pieces. */
    void process (const ChannelBlock& block) noexcept;
    /** Channels packed four to a register (the prepared process spec named the real channel count). */
    void processPacked (const PackedBlock& block) noexcept;

    void setActive (bool shouldBeActive) noexcept { active = shouldBeActive; }
    void startMeasurement();
    LoudnessResults stopMeasurement();
    void restartMeasurement();
    void resetAndStartMeasurement();
    void requestReset() noexcept { resetRequested.store (true); }
    bool isMeasuring() const noexcept { return measuring.load(); }

    LoudnessResults getLatestResults() const noexcept;
    LoudnessResults computeResults() noexcept;
    float getIntegratedLoudness() const;
    float getLoudnessRange() const;
    float getMeasuredSeconds() const noexcept { return measuredSeconds.load(); }

    float getMomentaryLoudness() const noexcept { return momentaryLoudness; }
    float getShortTermLoudness() const noexcept { return shortTermLoudness; }
    float getMomentaryPeak() const noexcept { return momentaryPeak; }
    float getShortTermPeak() const noexcept { return shortTermPeak; }
    float getMomentaryPeakToLoudness() const noexcept { return momentaryPeakToLoudness; }
    float getShortTermPeakToLoudness() const noexcept { return shortTermPeakToLoudness; }

    const LoudnessBlockProcessor& getLoudnessProcessor() const noexcept { return loudnessProcessor; }
    const PeakBlockProcessor& getPeakProcessor() const noexcept { return peakProcessor; }
    const LoudnessHistogram& getIntegratedHistogram() const noexcept { return *integratedHistogram; }
    const LoudnessHistogram& getRangeHistogram() const noexcept { return *rangeHistogram; }

    void addListener (Listener* l) { listeners.addIfNotAlreadyThere (l); }
    void removeListener (Listener* l) { listeners.removeFirstMatchingValue (l); }

protected:
    virtual void processPeakInput (const ChannelBlock&) {}
    virtual void processLoudnessInput (const ChannelBlock&) {}
    virtual void consumeMomentaryValue() noexcept;
    virtual void consumeShortTermValue() noexcept;
    virtual void addToIntegratedHistogram() noexcept;
    virtual void addToRangeHistogram() noexcept;
    /** Audio thread: everything back to the state of a fresh measurement. */
    virtual void reset() noexcept;

private:
    void processPiece (const ChannelBlock& block) noexcept;
    void publish (const LoudnessResults& results) noexcept;
    LoudnessResults evaluate() const;

    juce::Array<Listener*> listeners;
    PeakBlockProcessor peakProcessor;
    LoudnessBlockProcessor loudnessProcessor;
    KWeightingFilter kWeighting;
    SampleBuffer<float> weightedBuffer;
    std::atomic<bool> measuring { false };
    bool measuringThisBlock = false;
    bool active = true;
    double sampleRate = 0.0;
    std::uint32_t maximumBlockSize = 0;
    AlignedHistogramPtr<LoudnessHistogram> integratedHistogram;
    AlignedHistogramPtr<LoudnessHistogram> rangeHistogram;
    std::atomic<bool> resetRequested { false };

    float momentaryLoudness = -200.0f, shortTermLoudness = -200.0f;
    float momentaryPeak = -200.0f, shortTermPeak = -200.0f;
    float momentaryPeakToLoudness = 0.0f, shortTermPeakToLoudness = 0.0f;
    std::uint64_t measuredSamples = 0;
    std::atomic<float> measuredSeconds { 0.0f };
    /** Values delivered since the last reset (saturating): the first 3 momentary and 29
        short-term values come from windows that are still partly empty. */
    std::uint32_t momentaryValuesSinceReset = 0, shortTermValuesSinceReset = 0;

    /** A mailbox slot: fields stored one by one, so a reader on another thread never reads a
        value that is being written (it may see a mix of two records only if the audio thread
        laps the whole mailbox during the read). */
    struct MailboxSlot
    {
        std::atomic<float> integratedLoudness { -200.0f }, loudnessRange { -200.0f }, measuredSeconds { 0.0f };
        std::atomic<bool> atLeastOneMinute { false };
    };
    std::array<MailboxSlot, 16> resultsMailbox;
    std::atomic<std::int64_t> mailboxWrite { 0 }, mailboxRead { 0 };

    SampleBuffer<float> unpackedInput;
    std::vector<float> unpackScratch;
    std::uint32_t scalarChannels = 0;
};
} // namespace zuvo::dsp
