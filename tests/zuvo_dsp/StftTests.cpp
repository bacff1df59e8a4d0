/*
 * Feeds known signals to a short-time Fourier transform and checks when frames complete, what they
 * hold, which reports go out and in what order, and what the resets clear. Samples go in through
 * pushBlock, and frames and spectra come back through callbacks, listeners and getters. Expected
 * values are either worked out separately with createWindow and RealFFT, or taken from a second
 * run that differs in one setting or callback, so that two internal routes can be compared.
 * Window, hop and measuring options are set before prepare and callbacks attached after it.
 * Setting onFrameReady also changes how frames are windowed, so its presence or absence is part of
 * a test.
 */
#include <zuvo_dsp/zuvo_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>

using namespace zuvo::dsp;
using Stft = ForwardShortTimeFourierTransform;

namespace
{
    /** A multichannel ramp: channel c, sample i = c * 10000 + i. */
    struct Signal
    {
        // Distinct values let a test tell from a single sample which channel and position it came
        // from: 10005 is channel 1, sample 5. The values are whole numbers small enough for a
        // float to hold exactly, so frames can be compared with EXPECT_EQ.
        Signal (std::uint32_t channels, std::uint64_t samples) : numChannels (channels), numSamples (samples)
        {
            // The outer vector gets its full size before any pointer is taken. Growing it or
            // resizing a channel later could leave the stored pointers dangling.
            data.resize (channels);
            for (std::uint32_t c = 0; c < channels; ++c)
            {
                data[c].resize (samples);
                for (std::uint64_t i = 0; i < samples; ++i)
                    data[c][i] = static_cast<float> (c * 10000 + i);
                pointers.push_back (data[c].data());
            }
        }

        // Describes a stretch of the signal without copying samples, so the Signal must outlive
        // the push. Nothing checks the range: the caller keeps start + length within numSamples.
        ChannelBlock block (std::uint64_t start, std::uint64_t length) const
        {
            return { pointers.data(), numChannels, start, length };
        }

        std::uint32_t numChannels;
        std::uint64_t numSamples;
        std::vector<std::vector<float>> data;
        std::vector<float*> pointers;
    };

    /** Pushes 4000 samples in blocks of uneven sizes (a one-sample block among them), with an
        input reset after the tenth block and a reset after the twenty-first; channelsAt (step)
        says how many channels each block carries. */
    template <typename ChannelsAt>
    void pushUnevenBlocksWithResets (Stft& stft, float* const* pointers, ChannelsAt channelsAt)
    {
        // One round of seven sizes adds up to 763 samples, so 4000 samples take 38 blocks. The
        // input reset then falls after 1156 samples and the reset after 2289, neither of them a
        // multiple of the 256-sample frames used with this helper, so both strike a partly filled
        // frame.
        const std::uint64_t sizes[] = { 37, 100, 256, 5, 300, 1, 64 };
        std::uint64_t start = 0;
        for (int step = 0; start < 4000; ++step)
        {
            // The last block is cut to what is left: after 37 blocks 3952 samples are in, so the
            // planned 256 become 48.
            const auto n = std::min<std::uint64_t> (sizes[step % 7], 4000 - start);
            stft.pushBlock (ChannelBlock (pointers, channelsAt (step), start, n));
            start += n;
            if (step == 9)
            {
                stft.requestInputReset();
                stft.applyPendingInputReset();
            }
            if (step == 20)
                stft.reset();
        }
    }

    // Leaves zero padding unset, so the frame is as long as the FFT. A test that wants padding
    // adds it to the returned spec before prepare.
    ProcessSpec specFor (int fftSize, std::uint32_t channels)
    {
        ProcessSpec spec (48000.0, 512, channels);
        spec.setFftSize (fftSize);
        return spec;
    }

    /** Records everything the transform reports, in order. */
    struct Recorder : Stft::Listener
    {
        // Takes over all four callbacks of the transform besides joining its listeners, so a test
        // must not assign those callbacks itself while it relies on the recorded events. Declare
        // it after the transform: it is then destroyed first, while removeListener still has a
        // live object to call.
        explicit Recorder (Stft& t) : stft (t)
        {
            stft.addListener (this);
            stft.onFrameReady = [this] (Stft::FrameContext& context)
            {
                events.push_back ("ready");
                // The context only points at the samples, so they are copied here for checking
                // after the push. Only channel 0 is kept.
                std::vector<float> first (context.frame.getChannelPointer (0), context.frame.getChannelPointer (0) + context.frame.numSamples);
                readyFrames.push_back (first);
                // Stays in force for every following frame until the test sets skipNext back to
                // false.
                context.skipTransform = skipNext;
            };
            stft.onFrameWindowed = [this] (Stft::FrameContext& context)
            {
                events.push_back ("windowed");
                windowedFrames.emplace_back (context.frame.getChannelPointer (0), context.frame.getChannelPointer (0) + context.frame.numSamples);
            };
            stft.onChannelSpectrum = [this] (Stft::Spectrum&, int channel) { events.push_back ("callback " + std::to_string (channel)); };
            stft.onFrameTransformed = [this] (Stft::FrameContext&) { events.push_back ("transformed"); ++frames; };
        }

        ~Recorder() override { stft.removeListener (this); }

        // Listener and callback reports of a spectrum get different words, \"spectrum\" and
        // \"callback\", so the recorded list also shows which of the two is told first.
        void newChannelSpectrum (Stft::Spectrum&, unsigned int channel) override { events.push_back ("spectrum " + std::to_string (channel)); }
        void newSpectra (std::vector<Stft::Spectrum>& spectra) override { events.push_back ("spectra " + std::to_string (spectra.size())); }

        Stft& stft;
        std::vector<std::string> events;
        std::vector<std::vector<float>> readyFrames, windowedFrames;
        int frames = 0;
        bool skipNext = false;
    };
} // namespace

// The tolerance is relative for large bins and absolute for small ones: a bin of magnitude 120 may
// be off by 0.12, one near zero by 0.001.
void expectSpectrum (const Stft::Spectrum& actual, const std::vector<std::complex<float>>& expected)
{
    // A size mismatch ends this helper before the loop could index past the shorter spectrum, but
    // the calling test goes on.
    ASSERT_EQ (actual.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_LT (std::abs (actual[k] - expected[k]), 1e-3f * std::max (1.0f, std::abs (expected[k]))) << "bin " << k;
}

// The parameter is a list of block sizes used in rotation until the signal is spent. A list may
// contain zeros but needs at least one other size, or the loop in the test would never advance.
class StftBlockSizes : public ::testing::TestWithParam<std::vector<std::uint64_t>>
{
};

TEST_P (StftBlockSizes, OneFramePerHopWithCallbacksInOrder)
{
    constexpr int frameLength = 16;
    Stft stft;
    stft.prepare (specFor (frameLength, 2));
    Recorder recorder (stft);

    const Signal signal (2, 200);
    std::uint64_t position = 0;
    std::size_t nextSize = 0;
    while (position < signal.numSamples)
    {
        // A zero from the list pushes an empty block, which must change neither the frame count
        // nor the samples left. The minimum trims the final block to the end of the signal.
        const auto size = std::min (GetParam()[nextSize++ % GetParam().size()], signal.numSamples - position);
        stft.pushBlock (signal.block (position, size));
        position += size;

        // Frames complete exactly at every multiple of the hop, whatever the block sizes.
        ASSERT_EQ (recorder.frames, static_cast<int> (position / frameLength)) << "after " << position << " samples";
        // Counts down within the hop and starts again at a full 16, never showing 0 between
        // pushes: after 50 samples three frames are done and 14 samples are missing, after 48 it
        // reads 16.
        ASSERT_EQ (stft.getSamplesUntilNextFrame(), frameLength - position % frameLength);
    }

    // For each channel the listener hears of the spectrum before the callback does, and the next
    // channel starts only after both. The 200 samples give 12 frames, hence 96 events, and the 8
    // samples left over report nothing.
    const std::vector<std::string> perFrame { "ready", "windowed", "spectrum 0", "callback 0", "spectrum 1", "callback 1", "spectra 2", "transformed" };
    ASSERT_EQ (recorder.events.size(), perFrame.size() * static_cast<std::size_t> (recorder.frames));
    for (std::size_t i = 0; i < recorder.events.size(); ++i)
        ASSERT_EQ (recorder.events[i], perFrame[i % perFrame.size()]) << "event " << i;

    // Each frame is the last frame length of input, oldest first.
    for (std::size_t f = 0; f < recorder.readyFrames.size(); ++f)
    {
        std::vector<float> expected (frameLength);
        std::iota (expected.begin(), expected.end(), static_cast<float> (f * frameLength));
        EXPECT_EQ (recorder.readyFrames[f], expected) << "frame " << f;
        EXPECT_EQ (recorder.windowedFrames[f], expected) << "the rectangular window leaves the frame as it is";
    }
}

// The lists cover single samples, empty blocks between others, blocks shorter than a hop, exactly
// one hop, and blocks that complete several frames in one push, up to the whole signal at once.
INSTANTIATE_TEST_SUITE_P (Stft, StftBlockSizes,
                          ::testing::Values (std::vector<std::uint64_t> { 1 },
                                             std::vector<std::uint64_t> { 0, 1, 0, 3 },
                                             std::vector<std::uint64_t> { 5 },
                                             std::vector<std::uint64_t> { 7, 0, 13, 1 },
                                             std::vector<std::uint64_t> { 16 },
                                             std::vector<std::uint64_t> { 50 },
                                             std::vector<std::uint64_t> { 200 }));

TEST (Stft, OverlappingHopsAndProductFrameSize)
{
    Stft stft;
    stft.setHopFactor (0.5f);
    stft.prepare (specFor (16, 1));
    Recorder recorder (stft);
    const Signal signal (1, 40);
    stft.pushBlock (signal.block (0, 40));
    // The first frame completes one hop after prepare, over a history that starts silent.
    ASSERT_EQ (recorder.frames, 5); // at 8, 16, 24, 32, 40
    // The first eight zeros are the silent history. The ninth is the signal's own sample 0, which
    // happens to be zero too.
    EXPECT_EQ (recorder.readyFrames[0], (std::vector<float> { 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7 }));
    std::vector<float> last (16);
    std::iota (last.begin(), last.end(), 24.0f);
    EXPECT_EQ (recorder.readyFrames.back(), last);

    // Repeats the boundary check at a large frame size: 4095 samples must not release a frame, and
    // the one sample after them must.
    Stft big;
    big.prepare (specFor (4096, 1));
    Recorder bigRecorder (big);
    const Signal long_ (1, 4096);
    big.pushBlock (long_.block (0, 4095));
    EXPECT_EQ (bigRecorder.frames, 0);
    big.pushBlock (long_.block (4095, 1));
    EXPECT_EQ (bigRecorder.frames, 1);
}

TEST (Stft, WindowingAndTheSpectrumOfAFrame)
{
    Stft stft;
    stft.setWindowType (hann);
    stft.prepare (specFor (16, 1));
    Recorder recorder (stft);
    const Signal signal (1, 16);
    stft.pushBlock (signal.block (0, 16));

    const auto window = createWindow (16, hann);
    EXPECT_EQ (stft.getAnalysisWindow(), window);
    std::vector<float> windowed (16);
    // The product is formed from the same two floats as in the transform, so the windowed frame
    // can be compared exactly. Only the spectrum needs a tolerance.
    for (std::size_t i = 0; i < 16; ++i)
        windowed[i] = signal.data[0][i] * window[i];
    EXPECT_EQ (recorder.windowedFrames[0], windowed);

    RealFFT fft (16);
    // A real FFT of 16 samples yields 16 / 2 + 1 = 9 bins, from zero frequency up to half the
    // sample rate.
    std::vector<std::complex<float>> expected (9);
    fft.forward (windowed.data(), expected.data());
    expectSpectrum (stft.getSpectra()[0], expected);
}

TEST (Stft, EveryChannelGetsItsOwnSpectrumWhenChannelsShareTransforms)
{
    // Five channels: two pairs share complex transforms (one of them with a silent channel) and
    // the fifth has its own. Each spectrum matches its channel's own transform, in channel order.
    constexpr std::uint64_t n = 64;
    Stft stft;
    stft.setWindowType (blackmanHarris);
    stft.prepare (specFor ((int) n, 5));
    Recorder recorder (stft);

    // Channel 1 is never filled below, which makes it the silent half of the first pair.
    std::vector<std::vector<float>> channels (5, std::vector<float> (n));
    for (std::uint64_t i = 0; i < n; ++i)
    {
        channels[0][i] = std::sin (0.3f * (float) i);
        channels[2][i] = 0.5f * std::cos (1.1f * (float) i);
        channels[3][i] = (float) (i % 7) - 3.0f;
        channels[4][i] = 0.25f * (float) (i % 5);
    }
    std::vector<float*> pointers;
    for (auto& c : channels)
        pointers.push_back (c.data());
    stft.pushBlock (ChannelBlock (pointers.data(), 5, 0, n));

    RealFFT fft (n);
    const auto window = createWindow (n, blackmanHarris);
    for (std::size_t c = 0; c < 5; ++c)
    {
        std::vector<float> windowed (n);
        for (std::size_t i = 0; i < n; ++i)
            windowed[i] = channels[c][i] * window[i];
        std::vector<std::complex<float>> expected (n / 2 + 1);
        fft.forward (windowed.data(), expected.data());
        const auto& spectrum = stft.getSpectra()[c];
        ASSERT_EQ (spectrum.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k)
            EXPECT_LT (std::abs (spectrum[k] - expected[k]), 1e-5f) << "channel " << c << " bin " << k;
    }
    // Compared with exact zero on purpose: a tolerance would let through small remains of channel
    // 0, its partner in the shared transform.
    EXPECT_TRUE (std::all_of (stft.getSpectra()[1].begin(), stft.getSpectra()[1].end(), [] (auto x) { return x == std::complex<float> {}; }))
        << "a silent channel's spectrum is exactly zero";

    const std::vector<std::string> expectedEvents { "ready",      "windowed",   "spectrum 0", "callback 0", "spectrum 1",
                                                    "callback 1", "spectrum 2", "callback 2", "spectrum 3", "callback 3",
                                                    "spectrum 4", "callback 4", "spectra 5",  "transformed" };
    EXPECT_EQ (recorder.events, expectedEvents);
}

TEST (Stft, WindowingWithoutAFrameReadyCallbackGivesTheSameFrames)
{
    // Without a frame-ready callback the frame is windowed while it is copied out of the ring;
    // overlapping hops make the ring's history wrap.
    Stft stft;
    // No Recorder here, because it would set onFrameReady and so switch off the route under test.
    stft.setWindowType (blackmanHarris);
    stft.setHopFactor (0.25f);
    stft.prepare (specFor (16, 2));
    std::vector<std::vector<float>> frames;
    stft.onFrameWindowed = [&frames] (Stft::FrameContext& context)
    {
        // Channel 1 starts at 10000 rather than 0, so its first sample cannot be mistaken for
        // silent history.
        frames.emplace_back (context.frame.getChannelPointer (1), context.frame.getChannelPointer (1) + 16);
    };

    const Signal signal (2, 64);
    // Blocks of 5 against a hop of 4 make frame ends fall at changing places inside the blocks.
    // The thirteenth and last block has only 4 samples.
    for (std::uint64_t start = 0; start < 64; start += 5)
        stft.pushBlock (signal.block (start, std::min<std::uint64_t> (5, 64 - start)));

    ASSERT_EQ (frames.size(), 16u);
    const auto window = createWindow (16, blackmanHarris);
    for (std::size_t f = 0; f < frames.size(); ++f)
    {
        // Frame f ends after (f + 1) * 4 samples. The arithmetic is signed because early frames
        // reach back before the signal: frame 0 covers indices -12 to 3, so its first 12 values
        // are silence and value 12 is sample 0 times window[12].
        const auto end = static_cast<std::int64_t> ((f + 1) * 4);
        for (std::int64_t i = 0; i < 16; ++i)
        {
            const auto index = end - 16 + i;
            const float input = index < 0 ? 0.0f : signal.data[1][static_cast<std::size_t> (index)];
            ASSERT_EQ (frames[f][static_cast<std::size_t> (i)], input * window[static_cast<std::size_t> (i)]) << "frame " << f << " sample " << i;
        }
    }
}

TEST (Stft, ZeroPaddingCentresTheFrame)
{
    auto spec = specFor (16, 1);
    spec.setExtraValue (ProcessSpecIds::zeroPaddingFactor(), 2);
    Stft stft;
    stft.prepare (spec);
    ASSERT_TRUE (stft.isZeroPadding());
    // The padding factor divides the frame, not the FFT: 16 / 2 = 8 input samples per frame, while
    // the number of bins still follows from 16.
    ASSERT_EQ (stft.getFrameLength(), 8u);
    ASSERT_EQ (stft.getNumBins(), 9u);

    Recorder recorder (stft);
    const Signal signal (1, 8);
    stft.pushBlock (signal.block (0, 8));
    ASSERT_EQ (recorder.frames, 1);

    std::vector<float> padded (16, 0.0f);
    // The 8 spare places are split evenly, four zeros on each side. Padding on one side only would
    // give the same magnitudes but different phases, which the complex comparison catches.
    std::copy (signal.data[0].begin(), signal.data[0].end(), padded.begin() + 4); // samples 4 ... 11
    RealFFT fft (16);
    std::vector<std::complex<float>> expected (9);
    fft.forward (padded.data(), expected.data());
    expectSpectrum (stft.getSpectra()[0], expected);

    Stft unpadded;
    unpadded.prepare (specFor (16, 1));
    EXPECT_FALSE (unpadded.isZeroPadding());
    EXPECT_EQ (unpadded.getFrameLength(), 16u);
}

TEST (Stft, SkippedTransformStillReportsTheFrame)
{
    Stft stft;
    stft.prepare (specFor (8, 2));
    Recorder recorder (stft);
    recorder.skipNext = true;
    const Signal signal (2, 8);
    stft.pushBlock (signal.block (0, 8));
    // Neither the per-channel reports nor the one for all spectra may appear, yet the closing
    // report still comes, so code that counts frames there stays in step.
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "ready", "windowed", "transformed" }));
    // Bin 0 is the sum of the frame up to scaling, and the ramp's sum is not zero, so a transform
    // that had run would show here.
    EXPECT_EQ (stft.getSpectra()[0][0], std::complex<float> {});
}

TEST (Stft, ResetRestartsTheHopAndInputResetClearsTheHistory)
{
    Stft stft;
    stft.setHopFactor (0.5f);
    stft.prepare (specFor (8, 1));
    Recorder recorder (stft);
    const Signal signal (1, 64);

    stft.pushBlock (signal.block (0, 10)); // frames at 4 and 8, two samples into the next hop
    ASSERT_EQ (recorder.frames, 2);
    stft.reset();
    EXPECT_EQ (stft.getSpectra()[0][0], std::complex<float> {});
    stft.pushBlock (signal.block (10, 3));
    EXPECT_EQ (recorder.frames, 2);
    stft.pushBlock (signal.block (13, 1));
    ASSERT_EQ (recorder.frames, 3) << "one full hop after the reset";
    // Samples 6 to 9 were pushed before the reset. Finding them here shows that reset restarts the
    // hop and clears the spectra but keeps the input history.
    EXPECT_EQ (recorder.readyFrames.back(), (std::vector<float> { 6, 7, 8, 9, 10, 11, 12, 13 }));

    stft.requestInputReset();
    // The request only marks the reset as pending. The first call carries it out and returns true,
    // the second finds nothing left to do.
    EXPECT_TRUE (stft.applyPendingInputReset());
    EXPECT_FALSE (stft.applyPendingInputReset());
    stft.pushBlock (signal.block (14, 4));
    // Unlike after reset, the older half of the frame is now silent: samples 10 to 13 are gone.
    EXPECT_EQ (recorder.readyFrames.back(), (std::vector<float> { 0, 0, 0, 0, 14, 15, 16, 17 }));
}

TEST (Stft, ListenerRemovingItselfDoesNotDisturbTheOthers)
{
    struct Counting : Stft::Listener
    {
        void newChannelSpectrum (Stft::Spectrum&, unsigned int) override
        {
            ++calls;
            // Runs while the transform is going through its listeners, which is the situation
            // under test.
            if (stftToLeave != nullptr)
                stftToLeave->removeListener (this);
        }
        int calls = 0;
        Stft* stftToLeave = nullptr;
    };

    Stft stft;
    stft.prepare (specFor (4, 1));
    Counting a, b, c;
    // The one that leaves stands in the middle, so a removal that shifts the list would show as c
    // being skipped on the first frame.
    b.stftToLeave = &stft;
    for (auto* l : { &a, &b, &c })
        stft.addListener (l);

    const Signal signal (1, 8);
    stft.pushBlock (signal.block (0, 4));
    EXPECT_EQ (a.calls, 1);
    EXPECT_EQ (b.calls, 1);
    EXPECT_EQ (c.calls, 1);
    stft.pushBlock (signal.block (4, 4));
    EXPECT_EQ (a.calls, 2);
    EXPECT_EQ (b.calls, 1);
    EXPECT_EQ (c.calls, 2);
    // a and c are destroyed before the transform, so they must leave its list first. b has already
    // removed itself.
    stft.removeListener (&a);
    stft.removeListener (&c);
}

TEST (Stft, SpecWithoutFftSizeLeavesItInert)
{
    Stft stft;
    stft.prepare (ProcessSpec (48000.0, 512, 2));
    EXPECT_FALSE (stft.isPrepared());
    const Signal signal (2, 100);
    stft.pushBlock (signal.block (0, 100)); // nothing happens, nothing breaks
    stft.reset();
    EXPECT_FALSE (stft.applyPendingInputReset());
}

// Frames without overlap that nobody looks at unwindowed are windowed and measured as the samples
// arrive; they must equal the frames windowed (and measured) when complete, through odd block
// sizes, resets, input resets and a non-finite sample.
TEST (Stft, FramesWindowedWhilePushingMatchFramesWindowedWhenComplete)
{
    struct Capture
    {
        std::vector<std::vector<float>> frames;
        std::vector<SpectrumKernels::FrameStatistics> figures;
    };

    const auto run = [] (bool lookAtUnwindowedFrames)
    {
        Stft stft;
        stft.setWindowType (4);
        stft.setMeasureFrames (true);
        stft.prepare (specFor (256, 2));
        // The callback does nothing. Its presence alone makes the transform build the complete
        // unwindowed frame before windowing it.
        if (lookAtUnwindowedFrames)
            stft.onFrameReady = [] (Stft::FrameContext&) {};

        Capture capture;
        stft.onFrameWindowed = [&] (Stft::FrameContext& context)
        {
            for (std::uint32_t c = 0; c < 2; ++c)
            {
                // Frames and figures are appended together, one entry per channel, so the same
                // index in both lists means the same frame and channel.
                capture.frames.emplace_back (context.frame.getChannelPointer (c), context.frame.getChannelPointer (c) + context.frame.numSamples);
                capture.figures.push_back (stft.getFrameStatistics()[c]);
            }
        };

        std::vector<std::vector<float>> data (2, std::vector<float> (4000));
        for (std::size_t i = 0; i < 4000; ++i)
        {
            data[0][i] = std::sin (0.05f * static_cast<float> (i));
            data[1][i] = 0.5f * std::cos (0.013f * static_cast<float> (i * i % 977));
        }
        // Sample 1500 lies in a frame that completes before the reset at 2289, so the bad value is
        // certain to be reported and not dropped with an unfinished frame.
        data[1][1500] = std::numeric_limits<float>::infinity();
        float* pointers[2] = { data[0].data(), data[1].data() };

        pushUnevenBlocksWithResets (stft, pointers, [] (int) { return 2u; });
        return capture;
    };

    const auto inPlace = run (false);
    const auto whenComplete = run (true);
    ASSERT_EQ (inPlace.frames.size(), whenComplete.frames.size());
    // The reset splits the input into 2289 and 1711 samples, which hold 8 and 6 full frames: 14
    // frames of two channels, or 28 entries. The check keeps the loop below from passing on nearly
    // empty lists.
    ASSERT_GT (inPlace.frames.size(), 20u);
    bool sawNonFinite = false;
    for (std::size_t f = 0; f < inPlace.frames.size(); ++f)
    {
        EXPECT_EQ (inPlace.frames[f], whenComplete.frames[f]) << "frame " << f;
        EXPECT_EQ (inPlace.figures[f].allFinite, whenComplete.figures[f].allFinite) << "frame " << f;
        sawNonFinite = sawNonFinite || ! inPlace.figures[f].allFinite;
        if (inPlace.figures[f].allFinite)
        {
            EXPECT_EQ (inPlace.figures[f].peak, whenComplete.figures[f].peak) << "frame " << f;
            // The peak does not depend on how the frame was divided, but a floating-point sum
            // does: adding piece by piece rounds differently, so the energy gets a small relative
            // tolerance.
            EXPECT_NEAR (inPlace.figures[f].sumOfSquares, whenComplete.figures[f].sumOfSquares,
                         1e-5f * whenComplete.figures[f].sumOfSquares) << "frame " << f;
        }
    }
    EXPECT_TRUE (sawNonFinite);
}

TEST (Stft, ChannelsWindowedStraightIntoTheirSharedTransformGiveTheSameSpectraAndFigures)
{
    // Without a reader of the windowed frame the channel pairs are windowed into the transforms'
    // input as the blocks arrive. Spectra and figures must be those of the usual path, bit for
    // bit: balanced channels, a channel 40 dB down (the pair falls back to real transforms), an
    // odd channel out, blocks lacking a channel, an input reset, a reset and a non-finite sample.
    struct Case
    {
        const char* name;
        std::uint32_t channels;
        float secondGain;
    };
    const Case cases[] = { { "stereo", 2, 0.5f }, { "second channel 40 dB down", 2, 0.01f }, { "three channels", 3, 0.7f } };

    struct Capture
    {
        std::vector<std::vector<std::complex<float>>> spectra;
        std::vector<SpectrumKernels::FrameStatistics> figures;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Neither run sets onFrameReady, so both window the samples as they arrive, and
        // framesNeeded is the only difference between them.
        const auto run = [&c] (bool framesNeeded)
        {
            Stft stft;
            stft.setWindowType (blackmanHarris);
            stft.setMeasureFrames (true);
            stft.setWindowedFramesNeeded (framesNeeded);
            stft.prepare (specFor (256, c.channels));

            Capture capture;
            // Reads only the statistics. With framesNeeded false nobody has asked for the windowed
            // samples, so the frame in the context must not be relied on here.
            stft.onFrameWindowed = [&] (Stft::FrameContext&)
            {
                for (std::uint32_t ch = 0; ch < c.channels; ++ch)
                    capture.figures.push_back (stft.getFrameStatistics()[ch]);
            };
            stft.onFrameTransformed = [&] (Stft::FrameContext&)
            {
                for (const auto& spectrum : stft.getSpectra())
                    capture.spectra.emplace_back (spectrum.begin(), spectrum.end());
            };

            std::vector<std::vector<float>> data (c.channels, std::vector<float> (4000));
            for (std::size_t i = 0; i < 4000; ++i)
            {
                data[0][i] = std::sin (0.05f * static_cast<float> (i));
                data[1][i] = c.secondGain * std::cos (0.013f * static_cast<float> (i * i % 977));
                if (c.channels > 2)
                    data[2][i] = 0.25f * static_cast<float> (i % 13) - 1.5f;
            }
            data[0][2600] = std::numeric_limits<float>::infinity();
            std::vector<float*> pointers;
            for (auto& channel : data)
                pointers.push_back (channel.data());

            // Steps 3 and 12 are the blocks of 5 samples and 1 sample, and they carry channel 0
            // alone, so the other channels have a gap in the middle of a frame.
            pushUnevenBlocksWithResets (stft, pointers.data(),
                                        [&c] (int step) { return step == 3 || step == 12 ? 1u : c.channels; });
            return capture;
        };

        const auto shared = run (false);
        const auto usual = run (true);
        ASSERT_EQ (shared.figures.size(), usual.figures.size());
        ASSERT_EQ (shared.spectra.size(), usual.spectra.size());
        ASSERT_GT (shared.spectra.size(), 12u * c.channels);
        bool sawNonFinite = false;
        for (std::size_t f = 0; f < usual.figures.size(); ++f)
        {
            EXPECT_EQ (shared.figures[f].allFinite, usual.figures[f].allFinite) << f;
            // Peak and energy are compared for non-finite frames too, which passes only if both
            // routes report the same number and not NaN, since NaN never equals itself.
            EXPECT_EQ (shared.figures[f].peak, usual.figures[f].peak) << f;
            EXPECT_EQ (shared.figures[f].sumOfSquares, usual.figures[f].sumOfSquares) << f;
            sawNonFinite = sawNonFinite || ! usual.figures[f].allFinite;
            // Both lists run frame by frame and channel by channel, so f picks the same channel in
            // each. A finite channel is still compared when its partner holds the infinity, which
            // catches one spoiling the other; the infinite channel is left out because NaN bins
            // would never match.
            if (usual.figures[f].allFinite)
            {
                EXPECT_EQ (shared.spectra[f], usual.spectra[f]) << f;
            }
        }
        EXPECT_TRUE (sawNonFinite);
    }
}

TEST (Stft, FrameLeavingThePushedWindowingMidwayKeepsItsSamplesInPlace)
{
    // Pieces windowed into the frame as they arrive skip the history ring. Should the frame have
    // to be finished from the ring after all (here: someone starts looking at unwindowed frames),
    // its first part counts as silence and the rest stays at its own position.
    Stft stft;
    stft.setWindowType (blackmanHarris);
    stft.prepare (specFor (16, 2));
    std::vector<std::vector<float>> ready;
    const Signal signal (2, 64);

    stft.pushBlock (signal.block (0, 16));
    // Leaves a frame begun but not finished: samples 16 to 21 are already windowed in place when
    // the callback is set.
    stft.pushBlock (signal.block (16, 6));
    stft.onFrameReady = [&ready] (Stft::FrameContext& context)
    {
        ready.emplace_back (context.frame.getChannelPointer (1), context.frame.getChannelPointer (1) + 16);
    };
    stft.pushBlock (signal.block (22, 10));
    ASSERT_EQ (ready.size(), 1u);
    // The frame covers samples 16 to 31. Its first six are lost to silence and place 6 holds
    // sample 22, raw value 10022, since the frame is seen before windowing.
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ (ready[0][i], i < 6 ? 0.0f : signal.data[1][16 + i]) << "sample " << i;

    // Back to windowing as the samples arrive: a block without the second channel leaves that
    // channel silent rather than holding an older frame's samples.
    stft.onFrameReady = nullptr;
    std::vector<std::vector<float>> windowed;
    stft.onFrameWindowed = [&windowed] (Stft::FrameContext& context)
    {
        windowed.emplace_back (context.frame.getChannelPointer (1), context.frame.getChannelPointer (1) + 16);
    };
    // The callback was cleared exactly at a frame boundary, after 32 samples, so this frame is
    // windowed on arrival from its first sample.
    stft.pushBlock (signal.block (32, 8));
    // Built by hand to carry one channel only, so channel 1 gets no input for the second half of
    // the frame.
    stft.pushBlock (ChannelBlock (signal.pointers.data(), 1, 40, 8));
    ASSERT_EQ (windowed.size(), 1u);
    const auto window = createWindow (16, blackmanHarris);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ (windowed[0][i], i < 8 ? signal.data[1][32 + i] * window[i] : 0.0f) << "sample " << i;
}
