#include "TargetMeanController.h"

TargetMeanController::TargetMeanController (zuvo::ProcessingController& parent, TargetMeanModel& targetMeanModel)
    : zuvo::ProcessingController (parent, controllerName,
                                  { Parameters::hose_target_mean, Parameters::hose_auto_follow_enabled }),
      model (targetMeanModel)
{
    model.addListener (this);

    // The base's push reached only its own empty handler; read the mode now.
    parameterValueChanged (Parameters::hose_auto_follow_enabled.id,
                           getParameterLink().getValue (Parameters::hose_auto_follow_enabled.id));

    registerActionHandler (updateActionName, [this] (const movra::Actions::Arguments& arguments)
                           { targetMeanChanged (movra::getValueAs<float> (arguments.at (0))); });
}

TargetMeanController::~TargetMeanController()
{
    model.removeListener (this);
}

void TargetMeanController::parameterValueChanged (std::string_view id, const movra::ParameterValue& value)
{
    // May run inside a host callback: a value of an unexpected type is ignored, not raised.
    if (id == Parameters::hose_auto_follow_enabled.id)
    {
        if (const auto* enabled = std::get_if<bool> (&value))
        {
            model.autoFollowEnabled.store (*enabled);
            model.isFirstUpdate.store (true);
        }
    }
    else if (id == Parameters::hose_target_mean.id)
    {
        if (const auto* mean = std::get_if<float> (&value); mean != nullptr && ! model.autoFollowEnabled.load())
            targetMeanChanged (*mean);
    }
}

void TargetMeanController::targetMeanChanged (float mean)
{
    // The audio thread calls this; nothing raised by a resource listener may reach it.
    try
    {
        getProcessorMemory().resources.setResource (movra::ResourceSpecs::hoseTargetMean, mean);
    }
    catch (...)
    {
    }
}
