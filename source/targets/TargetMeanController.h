#pragma once

#include <zuvo_processing/zuvo_processing.h>

#include "analysis/LongTermAverage.h"

/** Connects the corridor parameters to the analysis' target-mean model and publishes the
    corridor level as the resource "hose_target_mean": the model's following level while
    auto-follow is on, the parameter's value while it is off, and any level the editor sets with
    the action "update_hose_target_mean". */
class TargetMeanController : public zuvo::ProcessingController,
                             public TargetMeanModel::Listener
{
public:
    static constexpr std::string_view controllerName = "TargetMeanController";
    static constexpr std::string_view updateActionName = "update_hose_target_mean";

    /** Message thread. */
    TargetMeanController (zuvo::ProcessingController& parent, TargetMeanModel& targetMeanModel);
    ~TargetMeanController() override;

    /** Any thread. */
    void parameterValueChanged (std::string_view id, const movra::ParameterValue& value) override;

    /** The thread of the analysis (the audio thread for live input): publishes the level. */
    void targetMeanChanged (float mean) override;

private:
    TargetMeanModel& model;
};
