#pragma once

#include "../containers/ChannelBlock.h"
#include "../containers/RingBuffer.h"
#include "../containers/Vector.h"
#include "../fft/RealFFT.h"
#include "../maths/SpectrumKernels.h"
#include "../processing/ProcessSpec.h"
#include "../windows/Windows.h"

#include <atomic>
#include <complex>
#include <functional>
#include <memory>
#include <vector>

namespace zuvo::dsp
{
struct ShortTimeFourierTransform
{
    using Spectrum = Vector<std::complex<float>, std::vector<std::complex<float>>>;

    /** What the frame callbacks receive. A frame-ready or frame-windowed callback may set
        `skipTransform` to suppress the transform of this frame. */
    struct FrameContext
    {
        bool skipTransform = false;
        ChannelBlock frame;
    };

    /** <analysis, resynthesis>: the library uses the forward-only form <1, 0>. */
    template <int Analysis, int Resynthesis>
    class Implementation;
};

/** Cuts a stream of multichannel blocks into frames, windows each frame, transforms every
    channel with a real FFT and hands the spectra on, frame by frame:
        frame-ready callback -> windowing -> frame-windowed callback
        -> per channel: FFT, listeners' newChannelSpectrum (last to first), spectrum callback
        -> listeners' newSpectra -> frame-transformed callback.
    Without zero padding, channels 0 and 1 (2 and 3, ...) share one complex transform (see
    RealFFT::forwardPair), so both spectra of a pair are ready before the first of them is
    handed on.
    Forward only: it never resynthesises audio.

    Threads: prepare allocates and makes FFT plans (never the audio thread); pushBlock and reset
    run on the processing thread (audio thread or a background analysis task) and allocate
    nothing; the owner serialises the three. requestInputReset may be called from any thread. */
template <>
class ShortTimeFourierTransform::Implementation<1, 0>
{
public:
    using Spectrum = ShortTimeFourierTransform::Spectrum;
    using FrameContext = ShortTimeFourierTransform::FrameContext;
    using SpectrumCallback = std::function<void (Spectrum&, int)>;
    using FrameCallback = std::function<void (FrameContext&)>;

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void newChannelSpectrum (Spectrum& spectrum, unsigned int channel) {}
        virtual void newSpectra (std::vector<Spectrum>& spectra) {}
    };

    Implementation();
    ~Implementation();

    /** Message thread, not while blocks are pushed. Duplicates are ignored. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Takes effect at the next prepare (the product uses Blackman-Harris, type 4). */
    void setWindowType (int type) noexcept { requestedWindowType = type; }
    int getRequestedWindowType() const noexcept { return requestedWindowType; }

    /** When on, every completed frame is also measured (per channel: finite or not, sum of
        squares, peak of the unwindowed samples) in the pass that windows it; the figures are
        valid from the frame-windowed callback on. Takes effect at once. */
    void setMeasureFrames (bool shouldMeasure) noexcept { measureFrames = shouldMeasure; }
    const std::vector<SpectrumKernels::FrameStatistics>& getFrameStatistics() const noexcept { return frameStatistics; }

    /** Whether the frame-windowed callback reads the windowed samples (the default). When not,
        and pairs of channels share complex transforms, frames windowed as the samples arrive are
        written straight into the transforms' input and the frame handed to the callbacks does
        not hold those channels' samples (the figures of setMeasureFrames stay valid). Takes
        effect at the next prepare. */
    void setWindowedFramesNeeded (bool needed) noexcept { windowedFramesNeeded = needed; }

    /** How the transform's plans are made (measured by default); takes effect at the next
        prepare. */
    void setFftPlanning (RealFFT::Planning planning) noexcept { fftPlanning = planning; }

    /** Hop as a fraction of the frame length, in (0, 1]; takes effect at the next prepare. */
    void setHopFactor (float factor) noexcept;
    float getHopFactor() const noexcept { return hopFactor; }

    /** Sizes everything from the process spec's FFT size ("ProcessSpecIds_fftSize_SpecId", taken to the
        nearest power of two), its zero-padding factor (1 when absent) and its channel count. A
        spec without a usable FFT size leaves the transform unprepared: pushBlock then ignores its
        input. */
    void prepare (const ProcessSpec& spec);

    /** Feeds samples; completes zero or more frames, each running the whole chain above. */
    void pushBlock (ChannelBlock block) noexcept;

    /** The next frame completes one full hop from now; the spectra become zeros. The input ring
        keeps its contents (see requestInputReset). */
    void reset() noexcept;

    /** Asks for the input history to be cleared; any thread. The owner carries it out on the
        processing thread with applyPendingInputReset. */
    void requestInputReset() noexcept { inputResetRequested.store (true); }
    bool isInputResetPending() const noexcept { return inputResetRequested.load(); }

    /** When a reset was requested, writes one ring capacity of silence and clears the request.
        Processing thread. Returns whether it did. */
    bool applyPendingInputReset() noexcept;

    bool isPrepared() const noexcept { return fft != nullptr; }
    std::uint64_t getFftSize() const noexcept { return fft != nullptr ? fft->getSize() : 0; }
    std::uint64_t getNumBins() const noexcept { return fft != nullptr ? fft->getNumBins() : 0; }
    std::uint64_t getFrameLength() const noexcept { return frameLength; }
    std::uint64_t getHopSize() const noexcept { return hop; }
    std::uint64_t getSamplesUntilNextFrame() const noexcept { return missingSamples; }
    bool isZeroPadding() const noexcept { return zeroPadding; }
    int getWindowTypeInUse() const noexcept { return windowTypeInUse; }
    const std::vector<float>& getAnalysisWindow() const noexcept { return analysisWindow; }
    std::vector<Spectrum>& getSpectra() noexcept { return spectra; }
    const std::vector<Spectrum>& getSpectra() const noexcept { return spectra; }
    RingBuffer& getInputRing() noexcept { return inputRing; }

    /** Called with every channel's spectrum after the listeners. */
    SpectrumCallback onChannelSpectrum;
    /** The completed frame before windowing, after windowing, and after the transforms (the
        last also for a frame whose transform was skipped). */
    FrameCallback onFrameReady;
    FrameCallback onFrameWindowed;
    FrameCallback onFrameTransformed;

private:
    void completeFrame() noexcept;
    void transformChannels (const ChannelBlock& frame) noexcept;

    juce::Array<Listener*> listeners;
    int requestedWindowType = rectangular;
    float hopFactor = 1.0f;
    bool zeroPadding = false;
    std::uint64_t frameLength = 0;
    std::unique_ptr<RealFFT> fft;
    std::vector<Spectrum> spectra;
    std::vector<float> paddedFrame;
    int windowTypeInUse = rectangular;
    std::uint64_t hop = 0;
    std::vector<float> analysisWindow;
    std::atomic<bool> inputResetRequested { false };
    RingBuffer inputRing;
    ChannelStorage frameStorage;
    ChannelBlock frameBuffer;
    std::uint64_t hopReload = 0;
    std::uint64_t missingSamples = 0;
    bool measureFrames = false;
    RealFFT::Planning fftPlanning = RealFFT::Planning::measured;
    std::vector<SpectrumKernels::FrameStatistics> frameStatistics;

    // Frames that follow each other without overlap, and that nobody needs to see unwindowed,
    // are windowed (and measured) straight into the frame buffer as the samples arrive, so a
    // completed frame needs no pass of its own and the samples no copy into the ring. The ring
    // serves everything else. windowIntoFrame returns false when the piece cannot continue the
    // frame in place.
    bool canWindowWhilePushing() const noexcept;
    bool windowIntoFrame (const ChannelBlock& piece, std::uint64_t position) noexcept;
    std::uint64_t samplesWindowedInPlace = 0;
    std::vector<SpectrumKernels::FrameStatistics> pendingStatistics;

    // Without a reader of the windowed frame, channels 2p and 2p + 1 are windowed in place
    // straight into pair p's complex input (frame length values from pairFrames[p * N]), with
    // the sums of the squares of their windowed samples.
    bool windowedFramesNeeded = true;
    bool windowIntoPairs = false;
    bool frameInPairs = false;
    FftwBuffer<std::complex<float>> pairFrames;
    std::vector<SpectrumKernels::PairEnergies> pendingPairEnergies;
    std::vector<float> silence;
};

/** The analyzer's transform. */
using ForwardShortTimeFourierTransform = ShortTimeFourierTransform::Implementation<1, 0>;
} // namespace zuvo::dsp
