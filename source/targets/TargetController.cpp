#include "TargetController.h"

ReferenceFileTargetsController::ReferenceFileTargetsController (zuvo::ProcessingController& parent)
    : zuvo::ProcessingController (parent, controllerName),
      // The combination of no tracks: its envelope widened by 3 dB is -97 .. -3 dB.
      combinedTarget (std::make_unique<ReferenceFileTarget> ("Combined Target from", filledBandVector (-50.0f),
                                                             filledBandVector (-47.0f)))
{
}

const ReferenceFileTarget* ReferenceFileTargetsController::getTrack (std::size_t slot) const noexcept
{
    return slot < numSlots ? targets[slot].get() : nullptr;
}

TargetController::TargetController (zuvo::ProcessingController& parent, const FactoryTargets& factory)
    : zuvo::ProcessingController (parent, controllerName),
      factoryTargets (factory),
      referenceTargets (*this)
{
}

void TargetController::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void TargetController::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}
