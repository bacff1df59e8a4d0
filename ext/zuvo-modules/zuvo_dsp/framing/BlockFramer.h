#pragma once

#include "../containers/BlockUtilities.h"
#include "../containers/SampleBlock.h"
#include "../containers/Vector.h"
#include "../windows/Windows.h"
#include "WindowNormalisation.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zuvo::dsp
{
/** Cuts a stream of blocks into frames of `frameLength` samples every `hop` samples and runs the
    owner's per-frame step on each, the way the short-time Fourier transform frames its input but
    with the owner's step in place of the transform:
        onFrameReady -> window (unless rectangular) -> onFrameWindowed -> step -> onFrameProcessed.
    T is float, or FloatLanes for four channels packed per register.

    Threads: prepare allocates (never the audio thread); push runs on the processing thread and
    allocates nothing; requestReset may be called from any thread and takes effect at the next
    push, which first writes silence over the buffered input. */
template <typename T>
class BlockFramer
{
public:
    using Block = SampleBlock<T>;
    using FrameCallback = std::function<void (const Block&)>;

    /** What the owner's layout step decides. A window type left out stays rectangular. */
    struct Layout
    {
        std::uint64_t frameLength = 0;
        std::uint64_t hop = 0;
        std::optional<std::uint32_t> analysisWindowType;
        std::optional<std::uint32_t> synthesisWindowType;
        /** For owners that resynthesise: scale the analysis window so that the overlap-added
            product with the synthesis window is centred on 1. */
        bool normaliseForResynthesis = false;
    };

    void prepare (std::uint32_t numChannels, const Layout& layout)
    {
        frameLength = std::max<std::uint64_t> (1, layout.frameLength);
        hop = std::clamp<std::uint64_t> (layout.hop, 1, frameLength);
        analysisWindowType = layout.analysisWindowType.value_or (rectangular);
        synthesisWindowType = layout.synthesisWindowType.value_or (rectangular);
        hopFactor = static_cast<float> (hop) / static_cast<float> (frameLength);

        window.assign (frameLength, 1.0f);
        fillWindow (window.data(), frameLength, analysisWindowType);
        if (layout.normaliseForResynthesis)
        {
            std::vector<float> synthesis (frameLength, 1.0f);
            fillWindow (synthesis.data(), frameLength, synthesisWindowType);
            nonUnityWindow = normaliseAnalysisWindow (window, synthesis, hop);
        }
        else
        {
            nonUnityWindow = analysisWindowType != rectangular;
        }

        input.setSize (numChannels, frameLength);
        frame.setSize (numChannels, frameLength);
        filled = frameLength - hop;
        resetRequested.store (false);
    }

    /** Feeds samples; completes zero or more frames. Channels beyond the prepared count are
        ignored. */
    void push (Block block) noexcept
    {
        if (resetRequested.exchange (false))
            input.clear();

        const auto channels = std::min (block.numChannels, input.getNumChannels());
        while (block.numSamples > 0 && frameLength > 0)
        {
            const auto n = std::min (frameLength - filled, block.numSamples);
            for (std::uint32_t c = 0; c < channels; ++c)
                std::copy (block.getChannelPointer (c), block.getChannelPointer (c) + n, input.channel (c) + filled);
            filled += n;
            block = block.getSubBlock (n, block.numSamples - n);

            if (filled == frameLength)
                completeFrame();
        }
    }

    /** Any thread. */
    void requestReset() noexcept { resetRequested.store (true); }
    bool isResetPending() const noexcept { return resetRequested.load(); }

    std::uint64_t getFrameLength() const noexcept { return frameLength; }
    std::uint64_t getHop() const noexcept { return hop; }
    float getHopFactor() const noexcept { return hopFactor; }
    /** Samples still missing before the next frame completes. */
    std::uint64_t getSamplesUntilNextFrame() const noexcept { return frameLength - filled; }
    bool hasNonUnityWindow() const noexcept { return nonUnityWindow; }
    const std::vector<float>& getWindow() const noexcept { return window; }

    FrameCallback onFrameReady;
    FrameCallback onFrameWindowed;
    /** The owner's per-frame step. */
    FrameCallback step;
    FrameCallback onFrameProcessed;

private:
    void completeFrame() noexcept
    {
        const auto frameBlock = frame.block();
        copySamples (input.block(), frameBlock);

        if (onFrameReady)
            onFrameReady (frameBlock);
        if (analysisWindowType != rectangular || nonUnityWindow)
            applyWindow (frameBlock, window);
        if (onFrameWindowed)
            onFrameWindowed (frameBlock);
        if (step)
            step (frameBlock);
        if (onFrameProcessed)
            onFrameProcessed (frameBlock);

        // Keep the overlap for the next frame.
        for (std::uint32_t c = 0; c < input.getNumChannels(); ++c)
            std::copy (input.channel (c) + hop, input.channel (c) + frameLength, input.channel (c));
        filled = frameLength - hop;
    }

    std::uint32_t analysisWindowType = rectangular;
    std::uint32_t synthesisWindowType = rectangular;
    float hopFactor = 1.0f;
    std::uint64_t frameLength = 0;
    std::uint64_t hop = 0;
    std::vector<float> window;
    bool nonUnityWindow = false;
    std::atomic<bool> resetRequested { false };
    SampleBuffer<T> input;
    SampleBuffer<T> frame;
    std::uint64_t filled = 0;
};

/** What the loudness meter keeps beside each of its framers: the last 30 block values (filled
    with the initial value on preparation and reset) and a ring of the block values not yet
    consumed, sized for the most frames one host block can complete. */
struct BlockValueHistory
{
    explicit BlockValueHistory (float initial) : initialValue (initial) { history.fill (initial); }

    /** Allocates. */
    void prepare (std::uint64_t maximumBlockSize, std::uint64_t hop)
    {
        recent.resize ((maximumBlockSize + std::max<std::uint64_t> (1, hop) - 1) / std::max<std::uint64_t> (1, hop) + 2, initialValue);
        history.fill (initialValue);
    }

    void reset() noexcept
    {
        history.fill (initialValue);
        recent.setPositions (0, 0);
    }

    float initialValue;
    BlockHistory history;
    FloatRing recent;
};
} // namespace zuvo::dsp
