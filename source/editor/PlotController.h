#pragma once

#include "targets/TargetPlotController.h"

#include <analysis/LatestValueBuffer.h>
#include <processing/PlotDisplayData.h>
#include <processing/PlotSmoothingModels.h>
#include <processing/QualityCheckController.h>

#include <juce_core/juce_core.h>
#include <movra_juce_audio_processor_wrapper/movra_juce_audio_processor_wrapper.h>

/** The editor's one consumer of the analysis streams and its per-frame data source. The stream
    consumers keep only the newest packet of each stream (a packet arriving while the lock is held
    is dropped; the next one replaces it); once per display frame prepareFrame assembles the frame
    the editor draws. The last displayed frame is kept in the editor's view state so a reopened
    editor shows the last measurement at once. */
class PlotController : public movra::ViewLinkBase,
                       public movra::ParameterListener
{
public:
    using DisplayFrame = ::DisplayFrame;

    static constexpr float streamRate = 60.0f;
    static constexpr std::size_t bufferSlots = 16;

    explicit PlotController (movra::ViewLinkBase& editor);

    /** Ends every subscription and listener first, so that no delivery in flight can reach the
        lock, buffers or smoothers after they are gone. */
    ~PlotController() override;

    /** Drawing thread (render thread, or the message thread while OpenGL is off), once per frame.
        The frame stays valid until the next call. Takes no lock of the consumers'. */
    const DisplayFrame& prepareFrame();

    /** Message thread. Only "general_processing_active" is heard. */
    void parameterValueChanged (std::string_view id, const movra::ParameterValue& value) override;

    /** Message thread: the last displayed frame as four arrays of numbers (spectrum, levels,
        band quality, stereo figures). */
    juce::var getState() const;

    /** Message thread: a saved state becomes the newest record of each stream. Arrays that are
        missing, not arrays, or shorter than their length leave that record as it is; a number
        outside its figure's range (not finite, or beyond what the measurement can give) keeps
        the value shown now. */
    void restoreState (const juce::var& state);

    // Delivery thread: the stream consumers, public so a test can feed them directly.
    void receiveMagnitudes (const movra::ReadChannels& channels);
    void receiveMeterLevels (const movra::ReadChannels& channels);
    void receiveBandQuality (const movra::ReadChannels& channels);
    void receiveStereoProperties (const movra::ReadChannels& channels);

    TargetPlotController& getTargetPlotController() noexcept { return targetPlotController; }
    bool isProcessingInactive() const noexcept { return smoothingModel.isInactive(); }

private:
    /** The part of a frame that the view state keeps. */
    struct SavedFrame
    {
        SpectrumFrame spectrum;
        MeterLevels levels;
        BandQualityTriple bandQuality {};
        StereoProperties stereo {};
    };

    template <typename Record, typename Fill>
    void pushUnderTryLock (LatestValueBuffer<Record, bufferSlots>& buffer, Fill fill);

    LatestValueBuffer<SpectrumFrame, bufferSlots> spectrumBuffer;
    LatestValueBuffer<MeterLevels, bufferSlots> levelBuffer;
    LatestValueBuffer<BandQualityTriple, bufferSlots> bandQualityBuffer;
    LatestValueBuffer<StereoProperties, bufferSlots> stereoBuffer { StereoProperties {} };
    QualityCheckController qualityCheckController;
    TargetPlotController targetPlotController;
    PlotSmoothingModels smoothingModel;
    DisplayFrame frame;
    juce::CriticalSection lock;

    // getState must not read `frame` while the drawing thread writes it; prepareFrame publishes
    // a copy under this short lock instead of taking the consumers' lock.
    mutable juce::SpinLock savedLock;
    SavedFrame saved;
};
