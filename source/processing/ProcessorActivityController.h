#pragma once

#include <atomic>
#include <cstdint>

#include <zuvo_processing/zuvo_processing.h>

#include "analysis/SpectralAnalysisModel.h"

/** Drives the internal parameter general_processing_active ("Audio Incoming"): true while the
    analysis keeps seeing sound, false once three timer periods in a row pass without a single
    non-silent frame (the host stopped calling the audio callback, or feeds silence).

    Threads: the audio thread resets the silent-tick counter after each non-silent frame, the
    high-resolution timer thread counts ticks and writes the parameter (so its listeners run
    there), the message thread constructs and destroys. The counter is a lock-free atomic. */
class ProcessorActivityController : public zuvo::ProcessingController,
                                    public SpectralAnalysisModel::Listener,
                                    public juce::HighResolutionTimer
{
public:
    static constexpr std::string_view controllerName = "ProcessorActivityController";

    /** Ticks without sound after which the parameter reads false. */
    static constexpr std::uint64_t silentTicksForInactive = 3;

    /** Message thread. The timer starts when the model first reports its frame interval. */
    ProcessorActivityController (zuvo::ProcessingController& parent, SpectralAnalysisModel& model);

    /** Message thread: leaves the model's listeners, then stops the timer. */
    ~ProcessorActivityController() override;

    /** Audio thread, after every analysed frame. */
    void newAnalysisData (SpectralAnalysisModel& model) override;

    /** Preparing thread: (re)starts the timer with the frame interval as its period. */
    void analysisIntervalChanged (float seconds) override;

    /** Timer thread. */
    void hiResTimerCallback() override;

    /** The timer period for a frame interval: milliseconds, nearest integer with halves to even. */
    static int periodForInterval (float seconds) noexcept;

private:
    SpectralAnalysisModel& model;
    std::atomic<std::uint64_t> silentTicks { 0 };
};
