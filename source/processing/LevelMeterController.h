#pragma once

#include <zuvo_processing/zuvo_processing.h>

#include "analysis/SpectralAnalysisModel.h"

/** Publishes the per-channel RMS and peak levels of every analysed frame as the stream
    "meter_levels": channel 0 the six RMS levels, channel 1 the six peak levels, in dB as the
    model holds them (channels the input lacks carry what the model keeps for them). */
class LevelMeterController : public zuvo::ProcessingController,
                             public SpectralAnalysisModel::Listener
{
public:
    static constexpr std::string_view controllerName = "LevelMeterController";

    /** Message thread: joins the model's listeners and sets up the stream, granting every
        subscriber the rate it asks for. */
    LevelMeterController (zuvo::ProcessingController& parent, SpectralAnalysisModel& model);

    /** Message thread: leaves the model's listeners. The stream keeps its set-up. */
    ~LevelMeterController() override;

    /** Audio thread: one packet per frame, dropped when the stream has no room. */
    void newAnalysisData (SpectralAnalysisModel& model) override;

private:
    SpectralAnalysisModel& model;
};
