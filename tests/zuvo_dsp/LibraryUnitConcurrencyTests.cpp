// Requests from another thread while the audio thread runs: loudness resets and result reads,
// FIR responses, biquad sections and convolution responses. Run under ThreadSanitizer by the
// library's sanitizer step (the names carry "Concurrent").
#include <zuvo_dsp/zuvo_dsp.h>

#include "GeneratedSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

using namespace zuvo::dsp;

namespace
{
std::vector<float> noise (std::size_t n, unsigned seed = 4) { return arvo::test::uniformNoise (n, seed, 0.3f); }

/** Runs `audio` on this thread for at least `blocks` calls, and on until `enough` holds, while
    `other` loops on a second thread. */
template <typename Audio, typename Other>
void whileRunning (int blocks, Audio&& audio, Other&& other, const std::function<bool()>& enough = [] { return true; })
{
    std::atomic<bool> done { false };
    std::thread t ([&] {
        while (! done.load())
        {
            other();
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < blocks || ! enough(); ++i)
        audio (i % blocks);
    done.store (true);
    t.join();
}
} // namespace

TEST (LibraryUnitsConcurrent, LoudnessResetsAndReadsFromAnotherThread)
{
    ProcessSpec spec (48000.0, 480, 2);
    EBULoudnessMeter::setChannelLayout (juce::AudioChannelSet::stereo(), spec);
    EBULoudnessMeter meter;
    meter.prepare (spec);
    meter.startMeasurement();
    auto left = noise (48000), right = noise (48000, 5);
    float* channels[] = { left.data(), right.data() };
    int requests = 0;
    whileRunning (
        400, [&] (int i) { meter.process (ChannelBlock (channels, 2, static_cast<std::uint64_t> (i % 100) * 480, 480)); },
        [&] {
            const auto r = meter.getLatestResults();
            ASSERT_FALSE (std::isnan (r.integratedLoudness));
            if (++requests % 50 == 0)
                meter.requestReset();
        });
    // Without further resets the measurement builds up again.
    for (std::uint64_t i = 0; i < 100; ++i)
        meter.process (ChannelBlock (channels, 2, i * 480, 480));
    EXPECT_GT (meter.getLatestResults().integratedLoudness, -70.0f);
}

TEST (LibraryUnitsConcurrent, FirResponsesAndBiquadSectionsFromAnotherThread)
{
    ProcessSpec spec (48000.0, 256, 1);
    spec.setExtraValue (FIRProcessorSpecIds::fftSize, 512);
    FIRProcessor fir;
    fir.prepare (spec);
    fir.setCrossfadeLength (100);
    CrossfadingBiquadCascade cascade;
    cascade.prepare (1, 2);
    cascade.beginCrossfade (64); // the owner sets the fade length; only new sections come from elsewhere
    auto x = noise (256 * 200);
    float* channel[] = { x.data() };
    float gain = 0.5f;
    whileRunning (
        200,
        [&] (int i) {
            const ChannelBlock block (channel, 1, static_cast<std::uint64_t> (i) * 256, 256);
            fir.process (block);
            cascade.process (block);
        },
        [&] {
            gain = gain > 0.9f ? 0.5f : gain + 0.01f;
            fir.setResponse (std::vector<std::complex<float>> (257, { gain, 0.0f }));
            cascade.setSections ({ BiquadDesign::makePeak (48000.0, 1000.0, 1.0, gain + 0.5) });
        });
    for (const auto v : x)
        ASSERT_TRUE (std::isfinite (v));
}

TEST (LibraryUnitsConcurrent, ConvolverResponsesEnqueuedWhileProcessing)
{
    PartitionedConvolver convolver;
    convolver.prepare (2, -1, 1024, 64, {}, 128);
    auto left = noise (64 * 400), right = noise (64 * 400, 7);
    float* channels[] = { left.data(), right.data() };
    unsigned seed = 100;
    std::atomic<int> accepted { 0 };
    whileRunning (
        400, [&] (int i) {
            const ChannelBlock block (channels, 2, static_cast<std::uint64_t> (i) * 64, 64);
            convolver.process (block, block);
        },
        [&] {
            if (convolver.enqueueResponse ({ noise (700, ++seed), noise (500, ++seed) }))
                ++accepted;
        },
        [&] { return accepted.load() >= 5; });
    EXPECT_GT (accepted.load(), 0);
    for (const auto v : left)
        ASSERT_TRUE (std::isfinite (v));
}
