#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace arvo
{
/** Paul Kellet's economy pink filter over white noise; one per channel. */
struct PinkNoise
{
    /** The next pink sample for a white one in [-1, 1]. */
    float next (float white) noexcept
    {
        b0 = 0.99765f * b0 + white * 0.0990460f;
        b1 = 0.96300f * b1 + white * 0.2965164f;
        b2 = 0.57000f * b2 + white * 1.0526913f;
        return b0 + b1 + b2 + white * 0.1848f;
    }

    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
};

/** The host's audio thread for the developer tools, the benchmarks and the tests: from
    construction to destruction a thread of its own hands a programme to the processor in blocks,
    at about real-time pace (each block is due one block's length after the one before; a block
    that comes late is followed at once by the next), so the analysis builds up as in a session.
    The caller prepares the processor for the sample rate and at least the block size. Header
    only: it compiles against whichever JUCE library the program links. */
class RealtimeProgramme
{
public:
    /** Fills the next block, whose first sample has that index in the programme. Called on the
        programme's thread. */
    using Source = std::function<void (juce::AudioBuffer<float>& block, juce::int64 firstSample)>;

    RealtimeProgramme (juce::AudioProcessor& audioProcessor, double rate, int numChannels, int samplesPerBlock, Source programme)
        : processor (audioProcessor),
          source (std::move (programme)),
          sampleRate (rate),
          block (numChannels, samplesPerBlock),
          thread ([this] { play(); })
    {
    }

    ~RealtimeProgramme()
    {
        stop = true;
        thread.join();
    }

    juce::int64 getBlocksPlayed() const noexcept { return blocksPlayed.load(); }

    /** Uniform white noise in [-peak, peak], the same in every run for a seed. */
    static Source whiteNoise (float peak, juce::int64 seed = 1)
    {
        return [peak, random = juce::Random (seed)] (juce::AudioBuffer<float>& b, juce::int64) mutable
        {
            for (int c = 0; c < b.getNumChannels(); ++c)
                for (int i = 0; i < b.getNumSamples(); ++i)
                    b.setSample (c, i, peak * (random.nextFloat() * 2.0f - 1.0f));
        };
    }

    /** Pink noise times the gain, one filter per channel over white noise of its own (so the
        channels are related but not identical), and a 1 kHz tone of that peak in every channel. */
    static Source pinkNoiseAndTone (double sampleRate, float pinkGain, float tonePeak, juce::int64 seed = 1)
    {
        return [sampleRate, pinkGain, tonePeak, random = juce::Random (seed), pink = std::vector<PinkNoise>()] (
                   juce::AudioBuffer<float>& b, juce::int64 firstSample) mutable
        {
            pink.resize ((size_t) b.getNumChannels());
            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                const auto tone = tonePeak * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) (firstSample + i) / sampleRate);
                for (int c = 0; c < b.getNumChannels(); ++c)
                    b.setSample (c, i, pink[(size_t) c].next (random.nextFloat() * 2.0f - 1.0f) * pinkGain + tone);
            }
        };
    }

    /** The programme given, again and again from its start; it must outlive the source. */
    static Source loop (const juce::AudioBuffer<float>& programme)
    {
        return [&programme] (juce::AudioBuffer<float>& b, juce::int64 firstSample)
        {
            const auto length = (juce::int64) programme.getNumSamples();
            for (int c = 0; c < b.getNumChannels(); ++c)
                for (int i = 0; i < b.getNumSamples(); ++i)
                    b.setSample (c, i, length > 0 && c < programme.getNumChannels()
                                           ? programme.getSample (c, (int) ((firstSample + i) % length))
                                           : 0.0f);
        };
    }

private:
    void play()
    {
        juce::MidiBuffer midi;
        juce::int64 position = 0;
        const auto blockTime = std::chrono::microseconds ((juce::int64) (1.0e6 * block.getNumSamples() / sampleRate));
        auto due = std::chrono::steady_clock::now();

        while (! stop.load())
        {
            source (block, position);
            processor.processBlock (block, midi);
            position += block.getNumSamples();
            ++blocksPlayed;
            due += blockTime;
            std::this_thread::sleep_until (due);
        }
    }

    juce::AudioProcessor& processor;
    Source source;
    const double sampleRate;
    juce::AudioBuffer<float> block;
    std::atomic<bool> stop { false };
    std::atomic<juce::int64> blocksPlayed { 0 };
    // Last: it starts playing as soon as it is made.
    std::thread thread;
};
} // namespace arvo
